// Whole scale factors from the environment, before the application exists.
#include <startup/scale_factors.h>

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(WholeScaleFactor, RoundsAsTheScreensOwnFactorIsRounded)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "2"}, // a half rounds up, as Qt's Round policy does
        {"1.25", "1"},
        {"1.75", "2"},
        {"2.5", "3"},
        {"2", "2"},
        {"2.0", "2"},
        {" 1.5 ", "2"},
        {"0.5", "1"}, // never below 1
        {"0.3", "1"},
        // Not a factor: left for Qt to ignore as before.
        {"", ""},
        {"abc", "abc"},
        {"1.5x", "1.5x"},
        {"-2", "-2"},
        {"0", "0"},
        {"nan", "nan"},
    };
    for (const auto& [factor, expected] : cases)
        EXPECT_EQ(qnd::WholeScaleFactor(factor), expected) << '"' << factor << '"';
}

TEST(WholeScreenScaleFactors, RoundsEveryEntryAndKeepsNamesAndOrder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "2"},
        {"1.5;1.25;3", "2;1;3"},
        {"HDMI-1=1.5;DP-2=1", "HDMI-1=2;DP-2=1"},
        {"eDP-1=1.75;2.5", "eDP-1=2;3"},
        {"1.5;", "2;"},     // a trailing separator stays
        {"x=abc", "x=abc"}, // not a number: left alone
        {"", ""},
    };
    for (const auto& [list, expected] : cases)
        EXPECT_EQ(qnd::WholeScreenScaleFactors(list), expected) << '"' << list << '"';
}

// The whole path: the environment rewritten before the application object,
// which then gives its screen a whole device pixel ratio. Unrounded, the two
// factors below make 1.5 x 1.5 = 2.25.
TEST(RoundEnvironmentScaleFactors, TheApplicationSeesWholeFactors)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_SCREEN_SCALE_FACTORS", "1.5", 1);
    ::setenv("QT_SCALE_FACTOR", "1.5", 1);
    qnd::RoundEnvironmentScaleFactors();
    EXPECT_STREQ(std::getenv("QT_SCREEN_SCALE_FACTORS"), "2");
    EXPECT_STREQ(std::getenv("QT_SCALE_FACTOR"), "2");

    int argc = 1;
    char name[] = "scale_factors_test";
    char* argv[] = {name, nullptr};
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QGuiApplication app(argc, argv);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 4.0);
}

TEST(RoundEnvironmentScaleFactors, LeavesUnsetVariablesUnset)
{
    ::unsetenv("QT_SCREEN_SCALE_FACTORS");
    ::unsetenv("QT_SCALE_FACTOR");
    qnd::RoundEnvironmentScaleFactors();
    EXPECT_EQ(std::getenv("QT_SCREEN_SCALE_FACTORS"), nullptr);
    EXPECT_EQ(std::getenv("QT_SCALE_FACTOR"), nullptr);
}

} // namespace
