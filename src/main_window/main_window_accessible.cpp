/*
 * Exposes the window to screen readers as one tree in which the painted lamps and panel values
 * stand beside real child widgets. Qt asks the installed factory for the window's interface, which
 * registers one painted interface per table entry and keeps the ids. Settings and card are read
 * from the window at each query, so the notify functions belong after the change they announce.
 * The factory must be installed before the window's interface is first queried, because Qt caches
 * that interface.
 */
#include <main_window/main_window_accessible.h>

#include <look/panel_layout.h>
#include <main_window/card_text_view.h>
#include <main_window/keyword_box.h>
#include <main_window/main_window.h>
#include <main_window/result_grid.h>
#include <main_window/spoken_texts.h>
#include <platform/speed_button.h>
#include <text/cp932.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>
#include <variant>
#include <vector>

namespace qnd {

namespace {

enum class Lamp { Online, StayOnTop };

struct LampEntry {
    Lamp lamp;
    const char* name; // the label beside the lamp
    HitArea place;    // where a press toggles it, its outline inside
};

// lampSwitched picks the id by position, 0 for Online and 1 for StayOnTop, so this order must stay
// in step with it.
constexpr std::array<LampEntry, 2> kLamps{{
    {Lamp::Online, "ONLINE", kPanelLayout.onlineHit},
    {Lamp::StayOnTop, "ONTOP", kPanelLayout.stayOnTopHit},
}};

struct ValuePlace {
    PanelValue value;
    Rect place; // the frame of the artwork the value is drawn into
};

// Client coordinates, with right and bottom just outside the frame: Number spans 297 to 378 and 47
// to 63, which gives 81 by 16 pixels. The table order is also the reading order.
constexpr std::array<ValuePlace, 12> kValuePlaces{{
    {PanelValue::Number, {297, 47, 378, 63}},
    {PanelValue::Rarity, {378, 47, 459, 63}},
    {PanelValue::Name, {297, 63, 459, 88}},
    {PanelValue::HP, {257, 158, 356, 183}},
    {PanelValue::AP, {360, 158, 459, 183}},
    {PanelValue::TP, {257, 187, 356, 212}},
    {PanelValue::MV, {360, 187, 459, 212}},
    {PanelValue::Range, {257, 51, 293, 117}},
    {PanelValue::Boxes, {297, 92, 459, 117}},
    {PanelValue::TopBar, {249, 33, 467, 47}},
    {PanelValue::LeftBar, {239, 51, 253, 212}},
    {PanelValue::RightBar, {463, 51, 477, 212}},
}};

QRect OnScreen(const QWidget& window, const Rect& place)
{
    const QRect client(place.left, place.top, place.right - place.left, place.bottom - place.top);
    return QRect(window.mapToGlobal(client.topLeft()), client.size());
}

// A hit area includes its right and bottom pixels while a Rect ends before them, hence the added
// 1: left 10 and right 19 become 10 and 20, a width of 10.
QRect OnScreen(const QWidget& window, const HitArea& area)
{
    return OnScreen(window, Rect{area.left, area.top, area.right + 1, area.bottom + 1});
}

// What the window paints, not a widget: a lamp or a panel value.
class PaintedAccessible : public QAccessibleInterface {
public:
    explicit PaintedAccessible(MainWindow* window) : window_(window) {}

    // The QPointer turns null when the window is destroyed, so whatever dereferences the window
    // has to check this first.
    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(window_.data());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<MainWindow> window_;
};

class LampAccessible : public PaintedAccessible, public QAccessibleActionInterface {
public:
    LampAccessible(MainWindow* window, const LampEntry& entry)
        : PaintedAccessible(window)
        , entry_(entry)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QLatin1String(entry_.name) : QString();
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.checkable = true;
        state.checked = isValid() && on();
        return state;
    }
    QRect rect() const override { return isValid() ? OnScreen(*window_, entry_.place) : QRect(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part has its own address, and a void
        // pointer made from plain this would miss it.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        // Toggle and press are the same act on a lamp; an unknown action is ignored.
        if (isValid() && (action == toggleAction() || action == pressAction()))
            entry_.lamp == Lamp::Online ? window_->pressOnlineLamp()
                                        : window_->pressStayOnTopLamp();
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action != toggleAction() && action != pressAction())
            return {};
        const QKeyCombination key =
            entry_.lamp == Lamp::Online ? kWindowKeys.online : kWindowKeys.stayOnTop;
        // Gives the shortcut in Qt's portable spelling: Alt+O for the online lamp, Alt+T for the
        // other.
        return {QKeySequence(key).toString()};
    }

    bool on() const
    {
        const Settings& settings = window_->currentSettings();
        return entry_.lamp == Lamp::Online ? settings.online : settings.stayOnTop;
    }

private:
    LampEntry entry_;
};

class PanelValueAccessible : public PaintedAccessible {
public:
    PanelValueAccessible(MainWindow* window, const ValuePlace& value)
        : PaintedAccessible(window)
        , value_(value)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        const std::optional<CardRecord>& card = window_->shownCard();
        // With no card on the panel SpokenPanelValue gets a null pointer. Its result goes through
        // ToUtf8 because fromStdString expects UTF-8.
        return QString::fromStdString(
            ToUtf8(SpokenPanelValue(value_.value, card ? &*card : nullptr)));
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override { return {}; }
    QRect rect() const override { return isValid() ? OnScreen(*window_, value_.place) : QRect(); }

private:
    ValuePlace value_;
};

// The children in reading order: the title strip's lamps and buttons, the
// left column, the panel's values, the card text. A child is a widget's own
// interface or one of the painted ones, by its id.
using Child = std::variant<QWidget*, QAccessible::Id>;

class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(MainWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
        for (const LampEntry& lamp : kLamps)
            lamps_.push_back(
                QAccessible::registerAccessibleInterface(new LampAccessible(window, lamp)));
        for (const ValuePlace& value : kValuePlaces)
            values_.push_back(
                QAccessible::registerAccessibleInterface(new PanelValueAccessible(window, value)));
        spoken_.resize(values_.size());
        rememberValues();
    }
    // Qt's cache owns the registered interfaces and the vectors hold only their ids, so each one
    // has to be deleted by id or it would stay registered.
    ~MainWindowAccessible() override
    {
        for (QAccessible::Id id : lamps_)
            QAccessible::deleteAccessibleInterface(id);
        for (QAccessible::Id id : values_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<Child> all = children();
        if (index < 0 || index >= static_cast<int>(all.size()))
            return nullptr;
        return Interface(all[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<Child> all = children();
        // Comparing pointers works because Qt returns the same cached interface for the same
        // widget or id.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (Interface(all[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The first child in reading order that holds the screen point wins; a child without an
        // interface is passed over.
        for (const Child& each : children()) {
            QAccessibleInterface* child = Interface(each);
            if (child && child->rect().contains(x, y))
                return child;
        }
        return nullptr;
    }

    void lampSwitched(Lamp lamp)
    {
        const auto index = static_cast<std::size_t>(lamp == Lamp::Online ? 0 : 1);
        QAccessible::State changed;
        // In a state change event a set flag names what changed, not its new value, so checked is
        // true here even when the lamp goes out. The reader gets the value from the lamp's
        // state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(QAccessible::accessibleInterface(lamps_[index]), changed);
        QAccessible::updateAccessibility(&event);
    }

    // Only the values that changed are told: the others say the same.
    void cardShown()
    {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            QAccessibleInterface* value = QAccessible::accessibleInterface(values_[i]);
            QString now = value->text(QAccessible::Name);
            if (now == spoken_[i])
                continue;
            // Stored so that the next call compares with what was told last. When two cards in a
            // row have the same Rarity text, that entry is skipped and sends nothing.
            spoken_[i] = std::move(now);
            QAccessibleEvent event(value, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    MainWindow* mainWindow() const { return static_cast<MainWindow*>(widget()); }

    static QAccessibleInterface* Interface(const Child& child)
    {
        if (const auto* widget = std::get_if<QWidget*>(&child))
            return QAccessible::queryAccessibleInterface(*widget);
        return QAccessible::accessibleInterface(std::get<QAccessible::Id>(child));
    }

    std::vector<Child> children() const
    {
        const MainWindow* window = mainWindow();
        std::vector<Child> all;
        // Two lamps, twelve values and the six widgets pushed below make 20 children: 0 and 1 are
        // the lamps, 2 to 6 the first five widgets, 7 to 18 the values, 19 the card text.
        all.reserve(lamps_.size() + values_.size() + 6);
        all.insert(all.end(), lamps_.begin(), lamps_.end());
        all.push_back(window->minimizeButton());
        all.push_back(window->quitButton());
        all.push_back(window->keywordBox());
        all.push_back(window->resultGrid());
        all.push_back(window->configButton());
        all.insert(all.end(), values_.begin(), values_.end());
        all.push_back(window->cardTextView());
        return all;
    }

    // Runs from the constructor, after spoken_ has been sized: what the panel shows when the tree
    // is built counts as already told.
    void rememberValues()
    {
        for (std::size_t i = 0; i < values_.size(); ++i)
            spoken_[i] = QAccessible::accessibleInterface(values_[i])->text(QAccessible::Name);
    }

    std::vector<QAccessible::Id> lamps_;
    std::vector<QAccessible::Id> values_;
    std::vector<QString> spoken_; // each value as last told
};

// Qt calls this with the object's class name and then with those of its base classes. The literal
// must equal the qualified C++ name, or the window gets some other interface; null leaves the
// object to other factories.
QAccessibleInterface* MakeWindowInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("qnd::MainWindow") && object && object->isWidgetType())
        return new MainWindowAccessible(static_cast<MainWindow*>(object));
    return nullptr;
}

// Builds the tree if none exists yet. The result is null when the window's interface is of another
// type, for instance because it was made before the factory was installed.
MainWindowAccessible* WindowInterface(MainWindow& window)
{
    return dynamic_cast<MainWindowAccessible*>(QAccessible::queryAccessibleInterface(&window));
}

} // namespace

void InstallMainWindowAccessibility()
{
    // The static initializer runs once, so further calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(MakeWindowInterface);
        return true;
    }();
    (void)installed;
}

// The flag chooses the lamp, not its new state: true means the online lamp, false the stay-on-top
// lamp.
void NotifyLampSwitched(MainWindow& window, bool online)
{
    if (!QAccessible::isActive())
        return;
    if (MainWindowAccessible* tree = WindowInterface(window))
        tree->lampSwitched(online ? Lamp::Online : Lamp::StayOnTop);
}

void NotifyCardShown(MainWindow& window)
{
    // With no accessibility client active, the tree is not built just to send events.
    if (!QAccessible::isActive())
        return;
    if (MainWindowAccessible* tree = WindowInterface(window))
        tree->cardShown();
}

} // namespace qnd
