// The card text view: the lines and colours of a fill, the scroll and
// focus keys, and the wheel's line scroll.
#include <main_window/card_text_view.h>

#include <support/card_fields.h>
#include <support/card_text_inks.h>
#include <support/test_support.h>
#include <support/widgets.h>
#include <text/commatext.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qnd {
namespace {

using test::kDotInk;
using test::kHeadInk;
using test::kNoteInk;
using test::kPlusInk;
using test::Sjis;

using test::kFamily;

// One shown line: its text in UTF-8 and its colour.
struct ShownLine {
    std::string text;
    Color color = 0;
    bool operator==(const ShownLine&) const = default;
};

// Used by gtest to print a line when a comparison fails. The colour is written in hex, and
// std::dec puts the stream back to decimal so that numbers printed after it in the same message
// read normally.
std::ostream& operator<<(std::ostream& out, const ShownLine& line)
{
    return out << "\"" << line.text << "\" " << std::hex << line.color << std::dec;
}

// Packs the colour with red in the low byte, green above it and blue on top, so red 0xFF, green
// 0x80, blue 0 gives 0x0080FF. The ink constants are compared in this form.
Color ToBgr(const QColor& color)
{
    return static_cast<Color>(color.blue() << 16 | color.green() << 8 | color.red());
}

// The colour of a block: that of all its text, or of the block itself when it
// is empty. Text in two colours within one line is a fault of its own.
Color BlockColor(const QTextBlock& block)
{
    // An empty line has no fragments, so the loop below does not run and the block's own format is
    // the answer.
    Color color = ToBgr(block.charFormat().foreground().color());
    bool first = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const Color fragment = ToBgr(it.fragment().charFormat().foreground().color());
        // Fragments are compared with each other and not with the block's format, as the first one
        // may differ from it without the line being in two colours. On a mismatch the test fails
        // but the walk goes on, and the last fragment's colour is returned.
        if (!first && fragment != color)
            ADD_FAILURE() << "two colours in \"" << block.text().toStdString() << "\"";
        color = fragment;
        first = false;
    }
    return color;
}

// Gives one entry per text block, in document order and with empty lines included. A line wrapped
// on screen is still one block, so wrapping does not change the result.
std::vector<ShownLine> ShownLines(const CardTextView& view)
{
    std::vector<ShownLine> lines;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        lines.push_back({block.text().toStdString(), BlockColor(block)});
    return lines;
}

// A card line with the given name, category, description (UTF-8) and
// ability fields.
CardRecord Card(const std::string& name, const std::string& category,
                const std::string& description, const std::vector<std::string>& abilities)
{
    // The texts pass through Sjis on their way into the record, while ShownLine holds UTF-8, so
    // each comparison with a filled view also covers the way back to readable text.
    test::CardFields card("0");
    card.Set(kFieldName, Sjis(name))
        .Set(kFieldCategory, Sjis(category))
        .Set(kFieldDescription, Sjis(description));
    for (const std::string& ability : abilities)
        card.Ability(Sjis(ability));
    return card.Record();
}

// An explanation list, one line per entry: {key, explanation fields...}.
class Explanations {
public:
    explicit Explanations(const std::vector<std::vector<std::string>>& entries)
        : dir_("qnd_card_text_")
        , data_(dir_.Path().string() + "/")
    {
        // The line starting with '#' is a header and not an entry, so it takes no part in the
        // lookup.
        std::string bytes = "#no,key,lines\r\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Field 0 is a running number, which puts the entry's first string in field 1, where
            // the key is looked up. The second entry {"B", "e3"} becomes the line "1,B,e3".
            Fields fields{std::to_string(i)};
            for (const std::string& field : entries[i])
                fields.push_back(Sjis(field));
            bytes += JoinFields(fields) + "\r\n";
        }
        const std::string path = dir_.File(kExplanationFileName);
        test::WriteFileBytes(path, bytes);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a
        // value-less return that a constructor does not allow.
        EXPECT_TRUE(data_.LoadExplanationList(path));
    }
    const CardData& Data() const { return data_; }

private:
    // Must stay declared before data_: members are initialised in this order, and data_ takes its
    // folder from dir_.Path(). It also means the folder outlives the card data.
    test::TempDir dir_;
    CardData data_;
};

const std::string kSeparator = "－－－－－－－－－－";

std::vector<ShownLine> HeadLines(const std::string& name, const std::string& category,
                                 const std::string& description)
{
    return {
        {name, kHeadInk}, {category, kHeadInk}, {description, kHeadInk}, {kSeparator, kHeadInk}};
}

// Prepends the head of a card made with exactly "name", "cat" and "desc", so tests that compare
// with this must fill the view with those three texts.
std::vector<ShownLine> WithHead(std::vector<ShownLine> abilityLines)
{
    std::vector<ShownLine> lines = HeadLines("name", "cat", "desc");
    lines.insert(lines.end(), abilityLines.begin(), abilityLines.end());
    return lines;
}

// "＋A" loses its mark and is followed by both its explanation fields, each indented by a
// full-width space. "B" has no mark, so the line itself is not shown, but its explanation is, in
// the plus colour still in force. "※C（x）" keeps its mark, is cut before the parenthesis and has no
// entry to explain it.
TEST(CardTextFill, MarkedLinesColourTheirExplanationsAndUnmarkedLinesAreHidden)
{
    const Explanations ex({{"＋A", "e1", "e2"}, {"B", "e3"}});
    CardTextView view(kFamily);
    FillCardText(view, Card("name", "cat", "desc", {"＋A", "B", "※C（x）"}), ex.Data());

    EXPECT_EQ(ShownLines(view), WithHead({{"A", kPlusInk},
                                          {"　e1", kPlusInk},
                                          {"　e2", kPlusInk},
                                          {"　e3", kPlusInk},
                                          {"※C", kNoteInk}}));
}

struct AbilityCase {
    const char* what;
    std::vector<std::string> abilities;
    std::vector<ShownLine> shown; // after the separator
};

// Makes gtest describe a parameter by its text instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const AbilityCase& c)
{
    return out << c.what;
}

class CardTextAbilities : public testing::TestWithParam<AbilityCase> {};

TEST_P(CardTextAbilities, ShowsTheLinesInTheirColours)
{
    // One list serves all the cases. "abc" and "＋abc" have different explanations on purpose: a
    // lookup that dropped the mark first would show "keyed without mark" and fail the case for it.
    const Explanations ex({
        {"unmarked", "u1"},
        {"+half", "h1"},
        {"abc", "keyed without mark"},
        {"＋abc", "with mark"},
        {"・two（x）"}, // the key alone: no explanation field
    });
    CardTextView view(kFamily);
    FillCardText(view, Card("name", "cat", "desc", GetParam().abilities), ex.Data());
    EXPECT_EQ(ShownLines(view), WithHead(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Marks, CardTextAbilities,
    testing::Values(
        AbilityCase{
            "unmarked first line explains in the head colour", {"unmarked"}, {{"　u1", kHeadInk}}},
        AbilityCase{"bare plus is an empty line", {"＋"}, {{"", kPlusInk}}},
        AbilityCase{"plus drops only the first mark", {"＋a＋b（c）"}, {{"a＋b（c）", kPlusInk}}},
        AbilityCase{"dot without parenthesis is whole", {"・abc"}, {{"・abc", kDotInk}}},
        AbilityCase{"dot cut at the first parenthesis", {"・ab（c）d（e）"}, {{"・ab", kDotInk}}},
        AbilityCase{"note without parenthesis is whole", {"※abc"}, {{"※abc", kNoteInk}}},
        AbilityCase{"half-width plus is hidden but explained",
                    {"※n", "+half"},
                    {{"※n", kNoteInk}, {"　h1", kNoteInk}}},
        AbilityCase{
            "lookup keeps the mark", {"＋abc"}, {{"abc", kPlusInk}, {"　with mark", kPlusInk}}},
        AbilityCase{"explanation of fewer than three fields shows nothing",
                    {"・two（x）"},
                    {{"・two", kDotInk}}},
        AbilityCase{"colour holds until the next mark",
                    {"・a", "unmarked", "＋b", "※c"},
                    {{"・a", kDotInk}, {"　u1", kDotInk}, {"b", kPlusInk}, {"※c", kNoteInk}}}));

// Both fills go into the same view, and the first ends in the note colour. If the colour in force
// were carried over, or the old text kept, the second card's head would show it.
TEST(CardTextFill, HeadLinesAreNeverColouredByThePreviousCard)
{
    const Explanations ex({});
    CardTextView view(kFamily);
    FillCardText(view, Card("first", "c1", "d1", {"・a", "※last"}), ex.Data());
    FillCardText(view, Card("second", "", "", {}), ex.Data());

    // Empty fields give empty lines, and a card without ability fields ends
    // at the separator.
    EXPECT_EQ(ShownLines(view), HeadLines("second", "", ""));
}

TEST(CardTextFill, ShortCardLineReadsMissingFieldsAsEmpty)
{
    // The line used below has fields 0 to 4 only, with the name in field 4; the category and
    // description fields lie past its end and must read as empty.
    const Explanations ex({});
    CardTextView view(kFamily);
    FillCardText(view, CardRecord::FromLine(JoinFields({"1", "2", "3", "4", Sjis("名前")})),
                 ex.Data());
    EXPECT_EQ(ShownLines(view), HeadLines("名前", "", ""));
}

// The view's font comes the way of every other text of the windows, so its
// glyph advances fall on whole pixels as theirs do.
TEST(CardTextFont, IsTheJapaneseFaceAtThirteenPixels)
{
    CardTextView view(kFamily);
    const QFont font = view.font();
    EXPECT_EQ(font.family(), kFamily);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.hintingPreference(), QFont::PreferFullHinting);
    // The style strategy is a set of flags, so only this bit is tested and others may be set
    // beside it.
    EXPECT_TRUE(font.styleStrategy() & QFont::PreferMatch);
}

// A shown window with the keyword box and the view in their places, the view
// holding kLineCount short lines.
class ShownView : public testing::Test {
protected:
    static constexpr int kLineCount = 200;

    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(492, 490);
        // The keyword box and the view are children of the window, which deletes them; the raw
        // pointers below are only for access.
        keyword_ = new QLineEdit(window_.get());
        keyword_->setGeometry(13, 55, 212, 14);
        view_ = new CardTextView(kFamily, window_.get());
        view_->setGeometry(246, 217, 230, 259);
        view_->setKeywordBox(keyword_);
        for (int i = 0; i < kLineCount; ++i)
            view_->appendLine("line " + std::to_string(i));
        window_->show();
        window_->activateWindow();
        // Keyboard focus is given only within the active window, and activation arrives through
        // the event loop. The wait ends after 100 rounds, and the assertion after it then fails
        // SetUp, which keeps gtest from running the test body.
        for (int i = 0; i < 100 && QApplication::activeWindow() != window_.get(); ++i)
            QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window_.get());
        view_->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(view_->hasFocus());
    }

    QScrollBar* Bar() const { return view_->verticalScrollBar(); }
    int Step() const { return Bar()->singleStep(); }
    int Block() const { return view_->textCursor().blockNumber(); }

    // The caret is set first because setting it may scroll the view to show it; the scroll bar is
    // set last so that topLine holds. The caret may thus end up outside the visible part.
    void PlaceCaret(int block, int topLine)
    {
        QTextCursor cursor(view_->document()->findBlockByNumber(block));
        view_->setTextCursor(cursor);
        Bar()->setValue(topLine * Step());
        // The scroll bar clamps its value to its range, so a topLine too far down is caught here.
        // A failure leaves only this helper, not the test that called it.
        ASSERT_EQ(Bar()->value(), topLine * Step());
    }

    // Delivers both events straight to the target, without asking who has the focus. The release
    // therefore goes to the same widget even when the press moved the focus elsewhere. Delivery is
    // synchronous, so the events can live on the stack.
    static void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                      const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
    }

    std::unique_ptr<QWidget> window_;
    QLineEdit* keyword_ = nullptr;
    CardTextView* view_ = nullptr;
};

TEST_F(ShownView, OneLineStepIsTheDistanceBetweenLines)
{
    const QAbstractTextDocumentLayout* layout = view_->document()->documentLayout();
    const QTextBlock first = view_->document()->firstBlock();
    // Measured from the top of one line to the top of the next, so that any space between lines
    // counts too. The step is a whole number, hence the rounding in the comparison.
    const qreal pitch =
        layout->blockBoundingRect(first.next()).top() - layout->blockBoundingRect(first).top();
    EXPECT_GT(Step(), 0);
    EXPECT_EQ(Step(), qRound(pitch));
}

TEST_F(ShownView, ScrollLinesKeepsTheCaretAndStopsAtTheEnds)
{
    PlaceCaret(3, 0);
    const int caret = view_->textCursor().position();

    view_->scrollLines(-1);
    EXPECT_EQ(Bar()->value(), 0);
    view_->scrollLines(3);
    EXPECT_EQ(Bar()->value(), 3 * Step());
    view_->scrollLines(-1);
    EXPECT_EQ(Bar()->value(), 2 * Step());
    Bar()->setValue(Bar()->maximum());
    view_->scrollLines(1);
    EXPECT_EQ(Bar()->value(), Bar()->maximum());
    EXPECT_EQ(view_->textCursor().position(), caret);
}

TEST_F(ShownView, AppendingLeavesTheScrollPositionAndPutsTheCaretAtTheEnd)
{
    PlaceCaret(0, 20);
    view_->appendLine("one more");
    EXPECT_EQ(Bar()->value(), 20 * Step());
    EXPECT_TRUE(view_->textCursor().atEnd());
}

// Scroll positions are given as the number of the line at the top, and multiplied by the step when
// compared with the bar.
struct ArrowCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int startBlock, startTopLine;
    int topLineAfter, blockAfter;
};

TEST_F(ShownView, UpAndDownScrollOneLineThenMoveTheCaret)
{
    // The caret stays inside the view, so the caret move that follows does
    // not scroll: whatever scrolling happens is the handler's.
    const ArrowCase cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 0, 0, 1, 1}, {Qt::Key_Down, Qt::ShiftModifier, 0, 0, 1, 1},
        {Qt::Key_Up, Qt::NoModifier, 10, 5, 4, 9},  {Qt::Key_Up, Qt::ShiftModifier, 10, 5, 4, 9},
        {Qt::Key_Up, Qt::NoModifier, 3, 0, 0, 2}, // already at the top
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " block " << c.startBlock);
        PlaceCaret(c.startBlock, c.startTopLine);
        Press(view_, c.key, c.modifiers);
        EXPECT_EQ(Bar()->value(), c.topLineAfter * Step());
        EXPECT_EQ(Block(), c.blockAfter);
        EXPECT_TRUE(view_->hasFocus());
    }
}

// Shift alone arrives before the arrow in Shift+Down. If it sent the focus to the keyword box as
// other keys do, the arrow would no longer reach the view.
TEST_F(ShownView, ModifierKeysAloneDoNothing)
{
    PlaceCaret(10, 5);
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta}) {
        SCOPED_TRACE(key);
        Press(view_, key);
        EXPECT_TRUE(view_->hasFocus());
        EXPECT_EQ(Bar()->value(), 5 * Step());
        EXPECT_EQ(Block(), 10);
    }
}

struct FocusCase {
    Qt::Key key;
    const char* text;
    bool viewScrolls; // the view's own handling of the key scrolls it
};

TEST_F(ShownView, OtherKeysSendTheFocusToTheKeywordBoxWithoutTheKey)
{
    const FocusCase cases[] = {
        {Qt::Key_A, "a", false},
        {Qt::Key_5, "5", false},
        {Qt::Key_End, "", false},
        {Qt::Key_PageDown, "", true},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.key);
        keyword_->clear();
        // The previous case left the focus in the keyword box, so it is brought back before the
        // next key.
        view_->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(view_->hasFocus());
        PlaceCaret(0, 0);

        Press(view_, c.key, Qt::NoModifier, QString::fromUtf8(c.text));
        QApplication::processEvents();
        EXPECT_TRUE(keyword_->hasFocus());
        EXPECT_EQ(keyword_->text(), QString());
        // Page Down still gets the view's own handling besides moving the focus, so the bar leaves
        // 0. The letter, the digit and End leave it there.
        EXPECT_EQ(Bar()->value() > 0, c.viewScrolls);
    }
}

TEST_F(ShownView, KeysAfterTheFocusMoveReachTheKeywordBox)
{
    Press(view_, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::processEvents();
    // Sent to whichever widget has the focus now. The text must be exactly "b": the first key only
    // moved the focus and its "a" is dropped.
    Press(QApplication::focusWidget(), Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(keyword_->text(), "b");
}

// Counts the wheel events that reach the scroll bar, i.e. the view's ordinary
// wheel handling, and swallows them so that only the handler's own scrolling
// moves the bar.
class OrdinaryWheel : public QObject {
public:
    int count = 0;
    // Returning true stops the wheel event before the scroll bar acts on it; other events return
    // false and pass through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        ++count;
        return true;
    }
};

struct WheelCase {
    bool noScrollBar;
    std::vector<int> deltas;
    // Positive is down, the opposite sign to the wheel delta: a delta of -120 gives 1.
    int linesDown; // by the handler
};

// One notch is a delta of 120, and parts of a notch add up over events: -90, -90 and -60 make
// -240, which is two lines down. After -60 and then 120 the sum is 60, less than a notch, so
// nothing moves.
TEST_F(ShownView, WheelScrollsOneLinePerNotchOnlyWithoutScrollBars)
{
    const WheelCase cases[] = {
        {false, {-120}, 0},    {false, {120, 120}, 0},
        {true, {-120}, 1},     {true, {120}, -1},
        {true, {-360}, 3},     {true, {-60}, 0},
        {true, {-60, -60}, 1}, {true, {-90, -90, -60}, 2},
        {true, {-60, 120}, 0}, // half a notch back and a whole one forth
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "noScrollBar " << c.noScrollBar << " first delta "
                                        << c.deltas.front() << " of " << c.deltas.size());
        // A fresh view per case, as the wheel rotation is counted across events.
        CardTextView view(kFamily, window_.get());
        view.setGeometry(246, 217, 230, 259);
        for (int i = 0; i < kLineCount; ++i)
            view.appendLine("line");
        view.show();
        Settings settings;
        settings.noScrollBar = c.noScrollBar;
        view.applySettings(settings);
        QScrollBar* bar = view.verticalScrollBar();
        OrdinaryWheel ordinary;
        bar->installEventFilter(&ordinary);
        const int start = 50 * bar->singleStep();
        bar->setValue(start);

        const QPointF at(10, 10);
        for (int delta : c.deltas) {
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        }
        EXPECT_EQ(bar->value(), start + c.linesDown * bar->singleStep());
        // Each wheel event still goes on to the ordinary handling in both settings; the one-line
        // scroll comes in addition to it and does not replace it.
        EXPECT_EQ(ordinary.count, static_cast<int>(c.deltas.size()));
    }
}

TEST_F(ShownView, PointerStaysAnArrowOverTheText)
{
    const QPointF at(20, 20);
    // A text edit normally shows an I-beam over its text. A move without a pressed button is sent
    // so that the view's handling of the pointer runs before the shape is checked.
    QMouseEvent move(QEvent::MouseMove, at, view_->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &move);
    EXPECT_EQ(view_->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ShownView, ScrollBarSettingKeepsTextAndPosition)
{
    PlaceCaret(0, 20);
    const QString text = view_->toPlainText();
    Settings settings;
    settings.noScrollBar = true;
    view_->applySettings(settings);
    // Lets the pending layout work run, so that the bar's visibility is settled before it is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(view_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(Bar()->isVisible());
    // The hidden bar still holds the scroll position, which is why the value can be read and must
    // be unchanged.
    EXPECT_EQ(Bar()->value(), 20 * Step());

    settings.noScrollBar = false;
    view_->applySettings(settings);
    QApplication::processEvents();
    EXPECT_EQ(view_->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(view_->toPlainText(), text);
}

// Cards far past any real one: the text is cut at the view's limits and
// says so in a last "…" line, and a run without a break wraps inside itself
// instead of making one line as long as the run.
TEST_F(ShownView, LongFieldsAndManyAbilitiesAreCutAndEndInALeftOutLine)
{
    const Explanations none({});
    // One byte per character, so the byte limit can be used as a length in substr below.
    const std::string run(300 * 1000, 'a');
    FillCardText(*view_, Card("name", "cat", run, {"＋A"}), none.Data());
    const std::vector<ShownLine> shown = ShownLines(*view_);
    // Name, category, the cut description, its "…" line, the separator and the ability. Cutting
    // one long line does not end the fill: what follows it is still shown.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[2], (ShownLine{run.substr(0, kCardTextLimits.lineBytes), kHeadInk}));
    EXPECT_EQ(shown[3], (ShownLine{"…", kHeadInk}));
    EXPECT_EQ(shown[4], (ShownLine{kSeparator, kHeadInk}));
    EXPECT_EQ(shown[5], (ShownLine{"A", kPlusInk}));
    const QTextBlock cut = view_->document()->findBlockByNumber(2);
    view_->document()->documentLayout()->blockBoundingRect(cut); // lays the block out
    EXPECT_GT(cut.layout()->lineCount(), 10) << "an unbroken run must wrap anywhere";
    for (int i = 0; i < cut.layout()->lineCount(); ++i)
        EXPECT_LE(cut.layout()->lineAt(i).naturalTextWidth(), view_->viewport()->width());

    std::vector<std::string> abilities(100000, "＋x");
    FillCardText(*view_, Card("name", "cat", "desc", abilities), none.Data());
    const std::vector<ShownLine> many = ShownLines(*view_);
    // The line limit counts the head lines as well as the abilities, and the "…" line comes on top
    // of it. The last line within the limit is still a whole ability, and "…" takes the colour in
    // force there.
    ASSERT_EQ(many.size(), kCardTextLimits.lines + 1);
    EXPECT_EQ(many[kCardTextLimits.lines - 1], (ShownLine{"x", kPlusInk}));
    EXPECT_EQ(many.back(), (ShownLine{"…", kPlusInk}));
}

} // namespace
} // namespace qnd
