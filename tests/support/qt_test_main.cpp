// main() of the tests that need Qt: the offscreen platform, so no display is
// needed, no session bus and QT_IM_MODULE unset, so that nothing reaches the
// input method (fcitx5 or IBus) of the desktop the tests run on, and one
// QApplication for the whole program. A program built with
// QUENDLE_TEST_SCALE_FACTOR runs on a screen of that scale factor.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef QUENDLE_TEST_SCALE_FACTOR
    setenv("QT_SCALE_FACTOR", QUENDLE_TEST_SCALE_FACTOR, 1);
#endif
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    unsetenv("QT_IM_MODULE");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
