/*
 * Carries an exchange with IBus as a chain of asynchronous steps: connect on a worker thread, ask
 * the daemon for the engine in use, list that engine's objects, activate the hiragana property on
 * the one object found. Each answer's handler clears pending_ first, then either goes on to the
 * next call or emits ended(). While no engine or object is there it does neither:
 * waitingForEngine_ is set, and the engine-changed signal starts the questions again. drop() only
 * clears flags, which a step under way reads when it completes.
 */
#include <platform/ibus_route.h>

#include <platform/ibus_address.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace qnd {

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kIntrospectableInterface[] = "org.freedesktop.DBus.Introspectable";
constexpr char kEngineDescType[] = "IBusEngineDesc";

// The engine's name from the daemon's answer: a variant holding the engine
// description, a structure that opens with its type name, its attachments
// and the engine's name. Empty when no engine is in use.
QString EngineNameOf(QVariant value)
{
    // Properties.Get wraps the value in a variant, and the value may itself be a variant, so every
    // layer comes off here.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const QDBusArgument desc = value.value<QDBusArgument>();
    if (desc.currentType() != QDBusArgument::StructureType)
        return {};
    QString typeName;
    QVariantMap attachments;
    QString name;
    desc.beginStructure();
    desc >> typeName >> attachments >> name;
    // Leaving the structure frees what reading it took; the fields after the
    // name are not needed.
    desc.endStructure();
    return typeName == QLatin1String(kEngineDescType) ? name : QString();
}

// The names of the object's children from its introspection data.
QStringList ChildNodes(const QString& xml)
{
    // Only direct children count: the root is depth 1, so of an interface and a node named "1"
    // inside it, both at depth 2, just "1" is returned. Broken XML also ends the loop, with the
    // names read so far.
    QStringList children;
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("node"))
                children.append(reader.attributes().value(QLatin1String("name")).toString());
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return children;
}

// Qt keeps connections by name for the whole process; the route's address in hex keeps two living
// routes apart, so one at 0x5a10 uses qnd-ibus-5a10.
QString ConnectionName(const void* route)
{
    return QStringLiteral("qnd-ibus-%1").arg(reinterpret_cast<quintptr>(route), 0, 16);
}

} // namespace

// The result points into the constant table, so engine_ can hold it between calls; null for an
// engine not listed.
const IBusJapaneseEngine* FindIBusJapaneseEngine(const QString& engineName)
{
    for (const IBusJapaneseEngine& engine : kIBusJapaneseEngines) {
        if (engineName == QLatin1String(engine.engineName))
            return &engine;
    }
    return nullptr;
}

IBusRoute::IBusRoute(QObject* parent)
    : IBusRoute([] { return FindIBusAddress(CurrentIBusEnvironment()); }, parent)
{
}

IBusRoute::IBusRoute(AddressFinder findAddress, QObject* parent)
    : InputMethodRoute(parent)
    , findAddress_(std::move(findAddress))
{
    connect(&connecting_, &QFutureWatcherBase::finished, this, &IBusRoute::connected);
}

// With an empty finder, a given bus that is lost is not replaced: the exchange just ends.
// ownConnection_ stays false, so the destructor leaves the caller's bus connected.
IBusRoute::IBusRoute(const QDBusConnection& bus, QObject* parent)
    : IBusRoute(AddressFinder{}, parent)
{
    useBus(bus);
}

// A connection still being made is left to finish on its own: waiting for
// it here would hold up the window's closing.
IBusRoute::~IBusRoute()
{
    if (bus_ && ownConnection_)
        QDBusConnection::disconnectFromBus(bus_->name());
}

void IBusRoute::switchOn()
{
    wanted_ = true;
    waitingForEngine_ = false;
    if (bus_ && bus_->isConnected())
        askEngine();
    else
        connectToIBus();
}

void IBusRoute::drop()
{
    wanted_ = false;
    waitingForEngine_ = false;
}

// Each time anew while there is no connection: IBus may have started since,
// or restarted at another address.
void IBusRoute::connectToIBus()
{
    // The attempt under way serves this request too, since connected() reads wanted_ only when it
    // is done.
    if (connecting_.isRunning())
        return;
    if (!findAddress_) {
        emit ended();
        return;
    }
    // The new connection reuses the name, and Qt would hand back the old, dead one while that name
    // is still registered.
    if (bus_ && ownConnection_)
        QDBusConnection::disconnectFromBus(bus_->name());
    bus_.reset();
    // The worker gets copies and does not touch the route, which may be gone before it finishes.
    connecting_.setFuture(
        QtConcurrent::run([findAddress = findAddress_, name = ConnectionName(this)] {
            const QString address = findAddress();
            if (address.isEmpty())
                return QDBusConnection(name);
            return QDBusConnection::connectToBus(address, name);
        }));
}

void IBusRoute::connected()
{
    const QDBusConnection bus = connecting_.result();
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(bus.name());
        emit ended();
        return;
    }
    useBus(bus);
    ownConnection_ = true;
    // If the exchange was dropped meanwhile, the connection is still kept for the next one.
    if (wanted_)
        askEngine();
    else
        emit ended();
}

void IBusRoute::useBus(const QDBusConnection& bus)
{
    bus_.emplace(bus);
    bus_->connect(kIBus.service, kIBus.path, kIBus.interface, kIBus.engineChangedSignal, this,
                  SLOT(engineChanged(QString)));
}

// One call at a time; the answer serves the newest exchange.
void IBusRoute::askEngine()
{
    if (pending_ != nullptr)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kIBus.service, kIBus.path, kPropertiesInterface, "Get");
    call << QString::fromLatin1(kIBus.interface) << QString::fromLatin1(kIBus.engineProperty);
    sendCall(call, &IBusRoute::engineAnswered);
}

void IBusRoute::engineAnswered(QDBusPendingCallWatcher* answered)
{
    const QDBusMessage reply = answered->reply();
    forget(answered);
    if (!wanted_) {
        emit ended();
        return;
    }
    // An error or an empty answer gives the empty name as well, and so waits as if no engine were
    // in use.
    const QString name = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                             ? EngineNameOf(reply.arguments().constFirst())
                             : QString();
    engine_ = FindIBusJapaneseEngine(name);
    if (engine_ == nullptr) {
        // Another engine (a keyboard layout, say) is left alone.
        waitingForEngine_ = name.isEmpty();
        if (!waitingForEngine_)
            emit ended();
        return;
    }
    sendCall(QDBusMessage::createMethodCall(engine_->busName, engine_->objectFolder,
                                            kIntrospectableInterface, "Introspect"),
             &IBusRoute::objectsAnswered);
}

void IBusRoute::objectsAnswered(QDBusPendingCallWatcher* answered)
{
    const QDBusPendingReply<QString> xml = *answered;
    forget(answered);
    if (!wanted_) {
        emit ended();
        return;
    }
    const QStringList objects = xml.isError() ? QStringList() : ChildNodes(xml.value());
    // No object, or an error, waits for the engine-changed signal; two or more end the exchange.
    if (objects.size() != 1) {
        waitingForEngine_ = objects.isEmpty();
        if (!waitingForEngine_)
            emit ended();
        return;
    }
    // For mozc-jp a child named "3" gives the path /org/freedesktop/IBus/Engine/3.
    QDBusMessage call = QDBusMessage::createMethodCall(
        engine_->busName, QLatin1String(engine_->objectFolder) + u'/' + objects.constFirst(),
        kIBus.engineInterface, kIBus.propertyActivateMethod);
    call << QString::fromLatin1(kIBus.hiraganaProperty) << kIBus.checkedState;
    sendCall(call, &IBusRoute::switchAnswered);
    // The last step is out, so a later engine change must not ask again.
    wanted_ = false;
}

void IBusRoute::switchAnswered(QDBusPendingCallWatcher* answered)
{
    forget(answered);
    emit ended();
}

void IBusRoute::engineChanged(const QString&)
{
    if (!wanted_ || !waitingForEngine_)
        return;
    waitingForEngine_ = false;
    askEngine();
}

void IBusRoute::sendCall(QDBusMessage call, void (IBusRoute::*answered)(QDBusPendingCallWatcher*))
{
    // connectToIBus() may have emptied bus_ while an earlier call's answer was still on its way.
    if (!bus_) {
        emit ended();
        return;
    }
    call.setAutoStartService(false);
    // After kReplyTimeout the watcher finishes with an error, so the handler runs even when nobody
    // answers.
    pending_ = new QDBusPendingCallWatcher(
        bus_->asyncCall(call, static_cast<int>(kReplyTimeout.count())), this);
    connect(pending_, &QDBusPendingCallWatcher::finished, this, answered);
}

void IBusRoute::forget(QDBusPendingCallWatcher* answered)
{
    // This runs inside the watcher's own finished signal, so it cannot be deleted on the spot.
    answered->deleteLater();
    if (pending_ == answered)
        pending_ = nullptr;
}

} // namespace qnd
