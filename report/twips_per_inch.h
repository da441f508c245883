// SPDX-License-Identifier: GPL-3.0-or-later
// The unit of every place and size the program gives, on screen and on
// paper: the twip, 1/1440 of an inch.
#pragma once

namespace karvolt {

inline constexpr double kTwipsPerInch = 1440.0;

}  // namespace karvolt
