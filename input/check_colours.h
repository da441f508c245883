// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the checks: the error mark's red and the normal black that
// the checks ask for, the contrast between two colours, and the readable
// versions of the checks' colours that the window draws.
//
// The window draws the checks' fixed colours (black, and red RGB(128, 0, 0))
// where they read on the scheme's background, and a readable stand-in where
// they would not: text needs 4.5:1 against its background, a box's edge 3:1
// (WCAG 2.1: AA for text, non-text contrast). On a high-contrast scheme,
// which a user picks to read more easily than AA allows, text needs 7:1
// (AAA).
#pragma once

#include <cstdint>

namespace karvolt {

// A colour as the checks ask for it: 8-bit sRGB.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kErrorRed{128, 0, 0};
inline constexpr Rgb kNormalBlack{0, 0, 0};

inline constexpr double kTextContrast = 4.5;
inline constexpr double kHighContrastText = 7.0;
inline constexpr double kEdgeContrast = 3.0;
// A scheme whose own texts stand out from their backgrounds by this much,
// in the window and in its boxes alike, is a high-contrast one: pure black
// and white or yellow on black are 21:1 and 19.6:1, green on black 15.3:1,
// where ordinary dark schemes stay near 11:1.
inline constexpr double kHighContrastScheme = 15.0;

// Relative luminance of an sRGB colour: 0 for black, 1 for white.
double RelativeLuminance(Rgb c);

// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter: 1 (equal) to 21 (black on
// white), the same either way round.
//   black on white -> 21   RGB(128, 0, 0) on white -> 10.9   on #242424 -> 1.42
double ContrastRatio(Rgb a, Rgb b);

// The contrast a check's text colour must reach on a scheme whose window
// draws `window_text` on `window` and whose boxes draw `text` on `base`:
// kHighContrastText where both pairs reach kHighContrastScheme, otherwise
// kTextContrast.
//   black on white, black on white        -> 7
//   #f0f0f0 on #323232, #f0f0f0 on #242424 -> 4.5   (Adwaita dark)
//   white on #222020, white on #3d3d3d     -> 4.5   (qt6ct's "darker")
double TextContrastFor(Rgb window, Rgb window_text, Rgb base, Rgb text);

// The colour the window draws for a check's colour `wanted` on `background`:
// - `wanted` itself where it reaches `ratio` (4.5:1, 7:1 on a high-contrast
//   scheme);
// - for black (or any grey), the scheme's own text colour `scheme_text`;
// - for a colour with a hue, the same hue and saturation, lightened (on a
//   dark background) or darkened (on a light one) just until it reaches
//   `ratio`, so that a red stays a red.
//   RGB(128, 0, 0) on white         -> RGB(128, 0, 0)
//   RGB(128, 0, 0) on #242424       -> RGB(255, 66, 66)
//   RGB(128, 0, 0) on black, at 7:1 -> RGB(255, 94, 94)
//   black on #242424                -> scheme_text
Rgb ReadableCheckColour(Rgb wanted, Rgb background, Rgb scheme_text, double ratio = kTextContrast);

// `wanted` where it reaches `ratio` against `background`; otherwise the
// nearest colour of its hue and saturation that does, moved in lightness
// away from the background (as far as white or black where nothing nearer
// reaches it).
Rgb ReadableHue(Rgb wanted, Rgb background, double ratio);

// The colour between `background` and `text` nearest to `background` that
// stands out from it by `ratio`; `text` where even that does not.
//   white and black, 3:1 -> RGB(148, 148, 148)
Rgb EdgeBetween(Rgb background, Rgb text, double ratio);

}  // namespace karvolt
