// The program's three windows as main() wires them. The four options of the
// settings dialog travel from qnd.ini to the boxes when the dialog opens, and
// from the boxes through the main window to its controls and back to qnd.ini
// on OK, each option to its own place: a swap of two anywhere on the way
// shows, as every pattern here has one option unlike the other three.
#include <app/program_windows.h>

#include <main_window/card_text_view.h>
#include <main_window/keyword_box.h>
#include <main_window/result_grid.h>
#include <platform/speed_button.h>
#include <settings/settings.h>
#include <support/offline_client.h>
#include <support/test_support.h>
#include <support/widgets.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::OfflineClient;
using test::WithModalAnswer;

// An option as the user meets it: the caption of its box, and where the
// program keeps it.
struct Option {
    const char* caption; // UTF-8
    const char* key;
    bool ConfigOptions::*field;
};

const std::array<Option, 4> kOptions{{
    {"Quendle起動時にオンラインアップデートを行う。", "OnlineUpdate", &ConfigOptions::onlineUpdate},
    {"キーワード入力時、自動的に日本語入力にする。", "AutoIMEControl",
     &ConfigOptions::autoImeControl},
    {"アクティブ復帰時、フォーカスをキーワード入力欄に移す。", "AutoFocus",
     &ConfigOptions::autoFocus},
    {"スクロールバーを頑なに表示しない。", "noScrollBar", &ConfigOptions::noScrollBar},
}};

// One option on and the others off, or one off and the others on.
std::vector<ConfigOptions> OneUnlikeTheOthers()
{
    std::vector<ConfigOptions> patterns;
    for (bool on : {true, false}) {
        for (const Option& odd : kOptions) {
            ConfigOptions pattern;
            for (const Option& option : kOptions)
                pattern.*option.field = !on;
            pattern.*odd.field = on;
            patterns.push_back(pattern);
        }
    }
    return patterns;
}

std::string Describe(const ConfigOptions& options)
{
    std::string text;
    for (const Option& option : kOptions)
        text += std::string(option.key) + "=" + (options.*option.field ? "1 " : "0 ");
    return text;
}

QCheckBox* BoxCaptioned(const SettingsDialog& dialog, const char* caption)
{
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        if (box->text() == QString::fromUtf8(caption))
            return box;
    }
    ADD_FAILURE() << "no box " << caption;
    return nullptr;
}

TEST(ProgramWindows, EachDialogOptionReachesItsOwnSettingControlAndKey)
{
    for (const ConfigOptions& stored : OneUnlikeTheOthers()) {
        SCOPED_TRACE(Describe(stored));
        const test::TempDir dir("qnd_windows_");
        const std::string appDir = dir.Path().string() + "/";
        std::string ini = "[qnd]\r\n";
        for (const Option& option : kOptions)
            ini += std::string(option.key) + "=" + (stored.*option.field ? "1" : "0") + "\r\n";
        test::WriteFileBytes(appDir + kSettingsFileName, ini);

        ProgramWindows windows(appDir);
        std::vector<QString> reports;
        windows.mainWindow.reporter().SetSink(
            [&](const QString& text) { reports.push_back(text); });
        windows.mainWindow.setUpdateSource(std::make_unique<OfflineClient>(),
                                           "http://127.0.0.1:9/");

        // The user turns every box the other way and presses OK.
        ConfigOptions chosen;
        for (const Option& option : kOptions)
            chosen.*option.field = !(stored.*option.field);
        const bool answered = WithModalAnswer(
            [&] { windows.mainWindow.openSettingsDialog(); },
            [&](QDialog&) {
                for (const Option& option : kOptions) {
                    QCheckBox* box = BoxCaptioned(windows.settingsDialog, option.caption);
                    ASSERT_NE(box, nullptr);
                    EXPECT_EQ(box->isChecked(), stored.*option.field) << option.key;
                    QTest::mouseClick(box, Qt::LeftButton);
                }
                QTest::mouseClick(windows.settingsDialog.okButton(), Qt::LeftButton);
            });
        ASSERT_TRUE(answered);
        EXPECT_FALSE(windows.settingsDialog.isVisible());
        EXPECT_TRUE(reports.empty());

        EXPECT_EQ(ConfigOptionsOf(windows.mainWindow.currentSettings()), chosen);
        EXPECT_EQ(ConfigOptionsOf(LoadSettings(appDir)), chosen);
        const std::string saved = test::ReadFileBytes(appDir + kSettingsFileName);
        for (const Option& option : kOptions) {
            const std::string line =
                std::string(option.key) + "=" + (chosen.*option.field ? "1" : "0") + "\r\n";
            EXPECT_NE(saved.find(line), std::string::npos) << line;
        }
        EXPECT_EQ(windows.mainWindow.keywordBox()->imeMode(),
                  chosen.autoImeControl ? ImeMode::Hiragana : ImeMode::AsUserLeft);
        const Qt::ScrollBarPolicy hidden = Qt::ScrollBarAlwaysOff;
        EXPECT_EQ(windows.mainWindow.resultGrid()->verticalScrollBarPolicy() == hidden,
                  chosen.noScrollBar);
        EXPECT_EQ(windows.mainWindow.cardTextView()->verticalScrollBarPolicy() == hidden,
                  chosen.noScrollBar);
    }
}

} // namespace
} // namespace qnd
