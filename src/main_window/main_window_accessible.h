#pragma once
// What assistive technology is told of the main window: its controls, the
// hidden search button left out, and beside them what the window only paints,
// as objects of their own: the two lamps as check boxes that toggle, and the
// card panel's values as texts. The window calls the Notify functions; each
// does nothing while no reader is there.

namespace qnd {

class MainWindow;

// Lets Qt make the window's interface; called by the window, done once.
void InstallMainWindowAccessibility();

// A lamp was switched: the Online lamp, or else the StayOnTop lamp.
void NotifyLampSwitched(MainWindow& window, bool online);
// Another card is on the panel: the values that changed are told.
void NotifyCardShown(MainWindow& window);

} // namespace qnd
