/*
 * Works out the D-Bus address of IBus's daemon from a snapshot of the environment. An address
 * given directly wins; otherwise a file is named, either outright or from machine id, host and
 * display, and its text is searched for the address line. Every failure on the way ends in an
 * empty string, not an error.
 */
#include <platform/ibus_address.h>

#include <QDBusConnection>
#include <QFile>
#include <QStandardPaths>

namespace qnd {

namespace {

constexpr char kAddressKey[] = "IBUS_ADDRESS=";
// The file is a few lines; anything longer is not IBus's.
constexpr qint64 kMaxFileBytes = 4096;

QString Environment(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace

IBusEnvironment CurrentIBusEnvironment()
{
    IBusEnvironment e;
    e.ibusAddress = Environment("IBUS_ADDRESS");
    e.ibusAddressFile = Environment("IBUS_ADDRESS_FILE");
    e.waylandDisplay = Environment("WAYLAND_DISPLAY");
    e.display = Environment("DISPLAY");
    e.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    e.machineId = QString::fromLatin1(QDBusConnection::localMachineId());
    return e;
}

QString IBusAddressFile(const IBusEnvironment& environment)
{
    if (!environment.ibusAddressFile.isEmpty())
        return environment.ibusAddressFile;
    QString host = QStringLiteral("unix");
    QString number = QStringLiteral("0");
    if (!environment.waylandDisplay.isEmpty()) {
        number = environment.waylandDisplay;
    } else if (!environment.display.isEmpty()) {
        // "localhost:10.0" gives host "localhost" and number "10". In ":0" the colon is at 0, so
        // the host stays "unix" and the number is "0". Without a colon both defaults stay.
        const qsizetype colon = environment.display.indexOf(u':');
        if (colon > 0)
            host = environment.display.left(colon);
        if (colon >= 0)
            number = environment.display.mid(colon + 1).section(u'.', 0, 0);
    }
    return environment.configHome + QStringLiteral("/ibus/bus/") + environment.machineId + u'-' +
           host + u'-' + number;
}

QString IBusAddressFromFileText(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // sizeof counts the closing null, hence the minus one: 13 characters are cut. Further
        // equals signs in the address stay in the value.
        if (trimmed.startsWith(kAddressKey))
            return QString::fromUtf8(trimmed.mid(sizeof kAddressKey - 1));
    }
    return {};
}

QString FindIBusAddress(const IBusEnvironment& environment)
{
    if (!environment.ibusAddress.isEmpty())
        return environment.ibusAddress;
    QFile file(IBusAddressFile(environment));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IBusAddressFromFileText(file.read(kMaxFileBytes));
}

} // namespace qnd
