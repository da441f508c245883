// SPDX-License-Identifier: GPL-3.0-or-later
// Between the program's Rgb and Qt's QColor (opaque, 8 bits a channel).
#pragma once

#include <QColor>

#include "input/race_form.h"

namespace karvolt {

inline Rgb ToRgb(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

inline QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace karvolt
