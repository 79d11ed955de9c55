// What assistive technology reads of the windows through Qt's accessibility
// interfaces, and the keys that reach every function: the result list and
// its rows, the painted lamps and panel values, the hidden search button
// left out, the message dialog as an alert; Down into the results, the copy
// keys of a row and of the card text, the window's own keys, the text view's
// focus mark. The events a reader hears are checked on a real AT-SPI bus by
// the accessibility desktop test; Qt's offscreen screen has no bridge.
#include <main_window/main_window.h>

#include <dialogs/message_dialog.h>
#include <main_window/card_text_view.h>
#include <main_window/keyword_box.h>
#include <main_window/result_grid.h>
#include <main_window/spoken_texts.h>
#include <platform/speed_button.h>
#include <platform/window_shape.h>
#include <support/offline_client.h>
#include <support/test_support.h>
#include <support/widgets.h>
#include <text/cp932.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::Sjis;

// The card every test below finds: the sample set's one card holding "edge".
constexpr const char* kEdgeRow = "No.1024 ＳＳ SA Lantern Edge";

class AccessibilityTest : public ::testing::Test {
protected:
    MainWindow& Open(std::string_view settings = "OnlineUpdate=0\r\n")
    {
        for (const char* name : {kCardFileName, kExplanationFileName, kRevisionFileName})
            std::filesystem::copy_file(std::string(QUENDLE_SAMPLE_DIR) + name, dir_.File(name));
        test::WriteFileBytes(dir_.File(kSettingsFileName), "[qnd]\r\n" + std::string(settings));
        window_ = std::make_unique<MainWindow>(dir_.Path().string() + "/");
        window_->reporter().SetSink([this](const QString& text) { reports_.push_back(text); });
        window_->setUpdateSource(std::make_unique<test::OfflineClient>(), "http://127.0.0.1:9/");
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        return *window_;
    }

    void Type(const char* utf8) { window_->keywordBox()->setText(QString::fromUtf8(utf8)); }

    static QAccessibleInterface* Of(QObject* object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }

    // The main window's children by their role and name, in the tree's order.
    std::vector<std::pair<QAccessible::Role, QString>> WindowChildren() const
    {
        std::vector<std::pair<QAccessible::Role, QString>> children;
        QAccessibleInterface* tree = Of(window_.get());
        for (int i = 0; i < tree->childCount(); ++i)
            children.emplace_back(tree->child(i)->role(), tree->child(i)->text(QAccessible::Name));
        return children;
    }

    QAccessibleInterface* WindowChild(const QString& name) const
    {
        QAccessibleInterface* tree = Of(window_.get());
        for (int i = 0; i < tree->childCount(); ++i)
            if (tree->child(i)->text(QAccessible::Name) == name)
                return tree->child(i);
        return nullptr;
    }

    test::TempDir dir_{"qnd_a11y_"};
    std::unique_ptr<MainWindow> window_;
    std::vector<QString> reports_;
};

TEST_F(AccessibilityTest, EveryControlHasItsRoleAndNameAndTheHiddenButtonIsLeftOut)
{
    Open();
    Type("edge");
    using R = QAccessible::Role;
    const std::vector<std::pair<R, QString>> expected = {
        {R::CheckBox, "ONLINE"},
        {R::CheckBox, "ONTOP"},
        {R::Button, "minimize"},
        {R::Button, "quit"},
        {R::EditableText, QString::fromUtf8("キーワード")},
        {R::List, "results, 1"},
        {R::Button, "CONFIG"},
        {R::StaticText, "No.1024"},
        {R::StaticText, QString::fromUtf8("ＳＳ")},
        {R::StaticText, "Lantern Edge"},
        {R::StaticText, "HP"},
        {R::StaticText, "AP 1200"},
        {R::StaticText, "TP"},
        {R::StaticText, "MV"},
        {R::StaticText, "range 8"},
        {R::StaticText, "boxes 4 of 7"},
        {R::StaticText, "top bar red yellow yellow"},
        {R::StaticText, "left bar none"},
        {R::StaticText, "right bar none"},
        {R::EditableText, "card text"},
    };
    EXPECT_EQ(WindowChildren(), expected);
    // Each child knows its place among its parent's children.
    QAccessibleInterface* tree = Of(window_.get());
    for (int i = 0; i < tree->childCount(); ++i)
        EXPECT_EQ(tree->indexOfChild(tree->child(i)), i) << "child " << i;
}

TEST_F(AccessibilityTest, ThePanelSaysItsLabelsAloneUntilACardIsShownAndFollowsTheCard)
{
    Open();
    ASSERT_NE(WindowChild("HP"), nullptr);
    ASSERT_NE(WindowChild("range"), nullptr);
    EXPECT_NE(WindowChild("number"), nullptr);
    Type("edge");
    EXPECT_NE(WindowChild("AP 1200"), nullptr);
    EXPECT_EQ(WindowChild("range"), nullptr);
    // A reader coming to the card text reads it from its first line, after
    // every fill, wherever the caret was left.
    CardTextView* text = window_->cardTextView();
    EXPECT_EQ(text->textCursor().position(), 0);
    QTextCursor end = text->textCursor();
    end.movePosition(QTextCursor::End);
    text->setTextCursor(end);
    // Another card: the same objects say its values.
    Type("灯守ミナセ");
    EXPECT_NE(WindowChild(QString::fromUtf8("灯守ミナセ")), nullptr);
    EXPECT_NE(WindowChild("top bar red yellow green"), nullptr);
    EXPECT_EQ(WindowChild("Lantern Edge"), nullptr);
    EXPECT_EQ(text->textCursor().position(), 0);
}

// The two codes the range grid shows as a whole, bytes that name no cell,
// and bar letters beyond the five shown.
TEST(SpokenTexts, RangeAndBarsSayWhatThePictureShows)
{
    struct Case {
        const char* field;
        PanelValue value;
        const char* line;
        const char* spoken;
    };
    // Fields: No,Rarity,Grade,Reading,Name,Set,Range,Pips,Top,Left,Right,HP,AP,TP,MV,Category,Text
    for (const Case& c : {
             Case{"range a", PanelValue::Range, "7,1,,r,N,S,a,1,,,,1,1,1,1,c,t", "range all"},
             Case{"range 5", PanelValue::Range, "7,1,,r,N,S,5,1,,,,1,1,1,1,c,t",
                  "range 1 2 3 4 6 7 8 9"},
             Case{"range bytes", PanelValue::Range, "7,1,,r,N,S,25X0i,1,,,,1,1,1,1,c,t",
                  "range 2 i"},
             Case{"pips over 7", PanelValue::Boxes, "7,1,,r,N,S,8,9,,,,1,1,1,1,c,t",
                  "boxes 7 of 7"},
             Case{"pips not a number", PanelValue::Boxes, "7,1,,r,N,S,8,x,,,,1,1,1,1,c,t",
                  "boxes 0 of 7"},
             Case{"six letters", PanelValue::TopBar, "7,1,,r,N,S,8,1,gopsRy,,,1,1,1,1,c,t",
                  "top bar green orange purple sky blue grey"},
             Case{"number 0", PanelValue::Number, "0,1,,r,N,S,8,1,,,,1,1,1,1,c,t", "No.---"},
         }) {
        const CardRecord card = CardRecord::FromLine(c.line);
        EXPECT_EQ(SpokenPanelValue(c.value, &card), c.spoken) << c.field;
    }
    // A category without a code leaves the code out.
    EXPECT_EQ(SpokenResultRow("5,1,2,r,N,S,8,1,,,,1,1,1,1,c,t"), Sjis("No.005 Ｎ２ N"));
}

TEST_F(AccessibilityTest, TheResultListHasOneItemPerRowNamedStatedAndPlacedAsItShows)
{
    MainWindow& window = Open();
    ResultGrid* grid = window.resultGrid();
    QAccessibleInterface* list = Of(grid);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "results, none");
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "none");

    Type("m");
    const int rows = grid->rowCount();
    ASSERT_GT(rows, 20); // more than a screenful
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("results, %1").arg(rows));
    EXPECT_EQ(list->childCount(), rows);
    EXPECT_EQ(list->child(rows), nullptr);
    for (int row : {0, 1, rows - 1}) {
        QAccessibleInterface* item = list->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), row);
        EXPECT_EQ(item->text(QAccessible::Name),
                  QString::fromStdString(ToUtf8(SpokenResultRow(grid->cellText(row)))));
    }

    // Selected is the current row; focused only while the list has the focus.
    QAccessibleInterface* first = list->child(0);
    QAccessibleInterface* second = list->child(1);
    EXPECT_TRUE(first->state().selected);
    EXPECT_FALSE(first->state().focused);
    grid->setFocus();
    grid->setCurrentRow(1);
    EXPECT_FALSE(first->state().selected);
    EXPECT_TRUE(second->state().selected && second->state().focused && second->state().focusable);
    EXPECT_EQ(list->focusChild(), second);

    // A row in view lies on its cell; one scrolled out of view is off the
    // screen, and comes back with the scroll.
    const QRect cell = grid->rowRect(1);
    EXPECT_EQ(second->rect(), QRect(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    EXPECT_EQ(list->childAt(second->rect().center().x(), second->rect().center().y()), second);
    QAccessibleInterface* last = list->child(rows - 1);
    EXPECT_TRUE(last->state().invisible);
    EXPECT_TRUE(last->rect().isEmpty());
    grid->setCurrentRow(rows - 1);
    EXPECT_FALSE(last->state().invisible);
    EXPECT_FALSE(last->rect().isEmpty());

    // A refill: the rows say what the new rows show, and rows beyond the new
    // count are gone.
    Type("edge");
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QString::fromUtf8(kEdgeRow));
    EXPECT_FALSE(last->isValid());
}

TEST_F(AccessibilityTest, LampsAreCheckBoxesWhoseToggleSwitchesAndSavesTheSetting)
{
    MainWindow& window = Open();
    for (const char* name : {"ONLINE", "ONTOP"}) {
        QAccessibleInterface* lamp = WindowChild(QLatin1String(name));
        ASSERT_NE(lamp, nullptr) << name;
        EXPECT_TRUE(lamp->state().checkable);
        EXPECT_FALSE(lamp->state().checked);
        QAccessibleActionInterface* action = lamp->actionInterface();
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        action->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(lamp->state().checked) << name;
    }
    EXPECT_TRUE(window.currentSettings().online);
    EXPECT_TRUE(window.currentSettings().stayOnTop);
    const std::string stored = test::ReadFileBytes(dir_.File(kSettingsFileName));
    EXPECT_NE(stored.find("Online=1"), std::string::npos);
    EXPECT_NE(stored.find("StayOnTop=1"), std::string::npos);
    // A lamp lies on its hit area, where a press toggles it.
    const QRect online = WindowChild("ONLINE")->rect();
    EXPECT_EQ(online, QRect(window.mapToGlobal(QPoint(9, 29)), QSize(14, 13)));
    EXPECT_TRUE(reports_.empty());
}

TEST(MessageDialogAccessibility, TheDialogIsAnAlertWhoseDescriptionIsItsMessage)
{
    MessageDialog dialog;
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(&dialog);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    const std::string message =
        Sjis("最新のカードデータが存在します。\r\nアップデートを行いますか？");
    EXPECT_TRUE(test::WithModalAnswer(
        [&] { dialog.showMessage(message, MessageKind::Info, ButtonSet::OkCancel); },
        [&](QDialog& shown) {
            EXPECT_EQ(
                alert->text(QAccessible::Description),
                QString::fromUtf8("最新のカードデータが存在します。\nアップデートを行いますか？"));
            EXPECT_EQ(alert->text(QAccessible::Name), "Quendle");
            shown.close();
        }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.okButton())->text(QAccessible::Name),
              "OK");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.cancelButton())->text(QAccessible::Name),
              "CANCEL");
}

// --- keys ---------------------------------------------------------------

TEST_F(AccessibilityTest, DownAndPageDownInTheKeywordBoxGoToTheResults)
{
    MainWindow& window = Open();
    Type("m");
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown}) {
        window.keywordBox()->setFocus();
        QTest::keyClick(window.keywordBox(), key);
        EXPECT_TRUE(window.resultGrid()->hasFocus()) << key;
        EXPECT_EQ(window.resultGrid()->currentRow(), 0) << "the key only moves the focus";
    }
    // With a modifier the keys are the box's own (Shift+Down selects).
    window.keywordBox()->setFocus();
    QTest::keyClick(window.keywordBox(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(window.keywordBox()->hasFocus());
}

TEST_F(AccessibilityTest, CopyOnARowAndInTheTextViewGiveTheCardAsTheViewShowsIt)
{
    MainWindow& window = Open();
    Type("edge");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    window.resultGrid()->setFocus();
    QTest::keySequence(window.resultGrid(), QKeySequence::Copy);
    const QString shown = window.cardTextView()->toPlainText();
    ASSERT_TRUE(shown.startsWith("Lantern Edge\n")) << shown.toStdString();
    EXPECT_EQ(clipboard->text(), shown);

    // Ctrl+A and Ctrl+C in the view: the whole text, and the focus stays.
    clipboard->setText("before");
    window.cardTextView()->setFocus();
    QTest::keySequence(window.cardTextView(), QKeySequence::SelectAll);
    QTest::keySequence(window.cardTextView(), QKeySequence::Copy);
    EXPECT_TRUE(window.cardTextView()->hasFocus());
    EXPECT_EQ(clipboard->text(), shown);

    // The "none" row copies nothing.
    Type("no card holds this");
    clipboard->setText("before");
    window.resultGrid()->setFocus();
    QTest::keySequence(window.resultGrid(), QKeySequence::Copy);
    EXPECT_EQ(clipboard->text(), "before");
}

TEST_F(AccessibilityTest, TheWindowsKeysSwitchTheLampsFromWhicheverControlHasTheFocus)
{
    MainWindow& window = Open();
    Type("edge");
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(window.currentSettings().online);
    QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(window.currentSettings().stayOnTop);
    // The keys reach the window from whichever control has the focus.
    window.cardTextView()->setFocus();
    QTest::keyClick(window.cardTextView(), Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(window.currentSettings().online);
    EXPECT_EQ(window.keywordBox()->text(), "edge");
    EXPECT_TRUE(reports_.empty());
}

TEST_F(AccessibilityTest, TheTextViewsFocusMarkLeavesItsUnfocusedPixelsAsTheyWere)
{
    MainWindow& window = Open();
    Type("edge");
    CardTextView* view = window.cardTextView();
    const QImage before = view->grab().toImage();
    view->setFocus();
    const QImage focused = view->grab().toImage();
    window.keywordBox()->setFocus();
    const QImage after = view->grab().toImage();
    EXPECT_EQ(after, before);
    // The mark is on the viewport's outline only.
    const QRect inside = view->viewport()->geometry().adjusted(1, 1, -1, -1);
    int changedOutline = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == focused.pixel(x, y))
                continue;
            // The caret blinks inside; only the outline counts as the mark.
            if (!inside.contains(x, y))
                ++changedOutline;
        }
    EXPECT_GT(changedOutline, view->viewport()->width());
}

TEST(OpeningPosition, CentredWhereTheWindowFitsElseAtTheAreasTopOrLeft)
{
    struct Case {
        const char* name;
        QRect area;
        QSize window;
        QPoint expected;
    };
    for (const Case& c : {
             Case{"fits", {0, 0, 1024, 768}, {492, 490}, {266, 139}},
             Case{"a panel above", {0, 30, 1024, 738}, {492, 490}, {266, 154}},
             Case{"too low", {0, 0, 683, 384}, {492, 490}, {95, 0}},
             Case{"too narrow", {100, 0, 400, 768}, {492, 490}, {100, 139}},
             Case{"exactly", {0, 0, 492, 490}, {492, 490}, {0, 0}},
         })
        EXPECT_EQ(OpeningPosition(c.area, c.window), c.expected) << c.name;
}

} // namespace
} // namespace qnd
