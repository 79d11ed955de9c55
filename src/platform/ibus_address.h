#pragma once
// Where IBus's own bus is. IBus does not run on the session bus: its daemon
// is a bus of its own, whose address it writes into a file named for the
// machine and the display. Qt's IBus plugin finds it by the same rule, so
// the switch reaches the daemon the keyword box's input context lives in.

#include <QString>

namespace qnd {

// What the rule looks at; an empty value is an unset variable.
struct IBusEnvironment {
    QString ibusAddress;     // IBUS_ADDRESS: the address itself
    QString ibusAddressFile; // IBUS_ADDRESS_FILE: the file to read it from
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString display;         // DISPLAY, as host:number.screen
    QString configHome;      // the user's configuration folder (XDG_CONFIG_HOME or ~/.config)
    QString machineId;       // the D-Bus machine id
};

// This process's values.
IBusEnvironment CurrentIBusEnvironment();

// The file IBus's daemon writes its address into for this environment:
// <config>/ibus/bus/<machine id>-<host, or "unix">-<display number>, where a
// Wayland display counts by its name and no display as number 0.
QString IBusAddressFile(const IBusEnvironment& environment);

// The address from the text of such a file: the value of its IBUS_ADDRESS=
// line; empty when there is none.
QString IBusAddressFromFileText(const QByteArray& text);

// The address to connect to: IBUS_ADDRESS, else the file's; empty when IBus
// has not written one (it is not running, or never ran on this display).
QString FindIBusAddress(const IBusEnvironment& environment);

} // namespace qnd
