// SPDX-License-Identifier: GPL-3.0-or-later
// Window places and sizes are given in twips, 1/1440 of a logical inch.
// This is the one place where they become Qt's device-independent pixels;
// Qt's own high-DPI scaling takes it from there.
#pragma once

#include <QRect>
#include <cmath>

#include "report/twips_per_inch.h"

namespace karvolt {

// 15 twips make a pixel at 96 dpi, 12 at 120.
inline int TwipsToPixels(int twips, double logical_dpi) {
  return static_cast<int>(std::lround(twips * logical_dpi / kTwipsPerInch));
}

inline QRect TwipsRect(int left, int top, int width, int height, double dpi_x, double dpi_y) {
  return QRect(TwipsToPixels(left, dpi_x), TwipsToPixels(top, dpi_y), TwipsToPixels(width, dpi_x),
               TwipsToPixels(height, dpi_y));
}

inline double PixelsToTwips(double pixels, double logical_dpi) {
  return pixels * kTwipsPerInch / logical_dpi;
}

}  // namespace karvolt
