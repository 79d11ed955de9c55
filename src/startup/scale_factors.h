#pragma once
// Whole scale factors from the environment. Qt rounds the scale it derives
// from the screen (Xft.dpi) by the rounding policy, but takes the factors a
// user or a desktop sets in QT_SCREEN_SCALE_FACTORS and QT_SCALE_FACTOR as
// they stand: 1.5 there gives outlines that alternate 1 and 2 device pixels
// and uneven corner cuts. So the program rounds those two variables the same
// way (a half rounds up: 1.5 gives 2, 1.25 gives 1; never below 1) before the
// application object reads them.

#include <string>
#include <string_view>

namespace qnd {

// One factor rounded to a whole one, as text ("1.5" gives "2"). A text that
// is not a number is returned as it stands: Qt ignores it as before.
std::string WholeScaleFactor(std::string_view factor);

// A QT_SCREEN_SCALE_FACTORS list ("1.5;2", or "HDMI-1=1.5;DP-2=1") with every
// factor rounded; screen names, the order and the separators stay.
std::string WholeScreenScaleFactors(std::string_view list);

// Rewrites QT_SCREEN_SCALE_FACTORS and QT_SCALE_FACTOR of this process when
// they hold fractions. Runs before the application object is created.
void RoundEnvironmentScaleFactors();

} // namespace qnd
