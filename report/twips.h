// SPDX-License-Identifier: GPL-3.0-or-later
// The unit of every place and size the program gives, on screen and on
// paper: the twip, 1/1440 of an inch. Window places and sizes become Qt's
// device-independent pixels here, and only here; Qt's own high-DPI scaling
// takes it from there.
#pragma once

#include <cmath>

namespace karvolt {

inline constexpr double kTwipsPerInch = 1440.0;

// 15 twips make a pixel at 96 dpi, 12 at 120.
inline int TwipsToPixels(int twips, double logical_dpi) {
  return static_cast<int>(std::lround(twips * logical_dpi / kTwipsPerInch));
}

inline double PixelsToTwips(double pixels, double logical_dpi) {
  return pixels * kTwipsPerInch / logical_dpi;
}

}  // namespace karvolt
