/*
 * Puts a delay between a focus change and the one input-method route chosen at construction. The
 * single-shot timer's timeout calls the route's switchOn() directly, and the route's ended() goes
 * out as settled().
 */
#include <platform/input_method_switch.h>

#include <platform/fcitx5_route.h>
#include <platform/ibus_route.h>

namespace qnd {

namespace {

std::unique_ptr<InputMethodRoute> RouteFor(InputMethodKind kind)
{
    if (kind == InputMethodKind::IBus)
        return std::make_unique<IBusRoute>();
    return std::make_unique<Fcitx5Route>();
}

std::unique_ptr<InputMethodRoute> RouteFor(InputMethodKind kind, const QDBusConnection& bus)
{
    if (kind == InputMethodKind::IBus)
        return std::make_unique<IBusRoute>(bus);
    return std::make_unique<Fcitx5Route>(bus);
}

} // namespace

InputMethodKind InputMethodKindFor(const QString& qtImModule)
{
    // The match is exact, so an unset variable, read as empty text, gives Fcitx5.
    return qtImModule == QLatin1String("ibus") ? InputMethodKind::IBus : InputMethodKind::Fcitx5;
}

InputMethodSwitch::InputMethodSwitch(QObject* parent)
    : InputMethodSwitch(RouteFor(InputMethodKindFor(qEnvironmentVariable("QT_IM_MODULE"))), parent)
{
}

InputMethodSwitch::InputMethodSwitch(const QDBusConnection& bus, InputMethodKind kind,
                                     QObject* parent)
    : InputMethodSwitch(RouteFor(kind, bus), parent)
{
}

InputMethodSwitch::InputMethodSwitch(std::unique_ptr<InputMethodRoute> route, QObject* parent)
    : QObject(parent)
    , route_(std::move(route))
{
    timer_.setSingleShot(true);
    // timer_ is declared after route_ and so destroyed before it: no timeout can reach a dead
    // route.
    connect(&timer_, &QTimer::timeout, route_.get(), &InputMethodRoute::switchOn);
    connect(route_.get(), &InputMethodRoute::ended, this, &InputMethodSwitch::settled);
}

InputMethodSwitch::~InputMethodSwitch() = default;

void InputMethodSwitch::switchOnSoon()
{
    timer_.start(kDelay);
}

void InputMethodSwitch::cancel()
{
    // A request stopped while still waiting here never reached the route, so no settled() follows
    // for it.
    timer_.stop();
    route_->drop();
}

} // namespace qnd
