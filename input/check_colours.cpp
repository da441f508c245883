// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/check_colours.h"

#include <algorithm>
#include <cmath>

namespace karvolt {

namespace {

// Finds a colour that stands out enough from a background, judging contrast on 8-bit colours. A
// wanted colour that already passes is returned unchanged; otherwise candidates lie along a line,
// in lightness for a hue or from background to text for an edge, and Nearest bisects that line.
// The far end is tested before each search, since Nearest takes it as passing.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t Channel(double c) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
}

struct Hsl {
  double h = 0, s = 0, l = 0;  // h in [0, 6), s and l in [0, 1]
};

Hsl ToHsl(Rgb c) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  Hsl out;
  out.l = (hi + lo) / 2;
  const double d = hi - lo;
  // A grey leaves here with h and s at 0. Below, hi and lo differ, so l lies strictly between 0
  // and 1 and the divisor for s is not 0.
  if (d == 0) return out;
  out.s = d / (1 - std::fabs(2 * out.l - 1));
  // The quotient runs from -1 to 1; adding 6 before the remainder wraps a negative hue, so -0.5
  // becomes 5.5.
  if (hi == r) out.h = std::fmod((g - b) / d + 6, 6);
  else if (hi == g) out.h = (b - r) / d + 2;
  else out.h = (r - g) / d + 4;
  return out;
}

Rgb FromHsl(const Hsl& c) {
  const double chroma = (1 - std::fabs(2 * c.l - 1)) * c.s;
  const double x = chroma * (1 - std::fabs(std::fmod(c.h, 2) - 1));
  const double m = c.l - chroma / 2;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(c.h)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  return {Channel(r + m), Channel(g + m), Channel(b + m)};
}

// The point of [from, to] nearest to `from` whose colour passes `ok`, where
// `to` passes: a search on the colours as drawn (8 bits a channel), so the
// answer passes after rounding too.
template <typename ColourAt, typename Ok>
Rgb Nearest(ColourAt colour_at, Ok ok) {
  double lo = 0, hi = 1;  // ok(colour_at(hi)) holds throughout
  // 24 halvings narrow t to 2^-24, far finer than one channel step of 1/255.
  for (int i = 0; i < 24; ++i) {
    const double mid = (lo + hi) / 2;
    if (ok(colour_at(mid))) hi = mid;
    else lo = mid;
  }
  return colour_at(hi);
}

}  // namespace

double RelativeLuminance(Rgb c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableHue(Rgb wanted, Rgb background, double ratio) {
  auto ok = [&](Rgb c) { return ContrastRatio(c, background) >= ratio; };
  if (ok(wanted)) return wanted;
  const Hsl start = ToHsl(wanted);
  auto towards = [&](double end) {
    return [start, end](double t) {
      Hsl c = start;
      c.l = start.l + t * (end - start.l);
      return FromHsl(c);
    };
  };
  // These also settle the direction for a wanted colour darker than a dark background: for RGB(0,
  // 0, 128) on #242424 white gives 15.5 and black 1.35, so it is lightened.
  const double on_white = ContrastRatio(Rgb{255, 255, 255}, background);
  const double on_black = ContrastRatio(Rgb{0, 0, 0}, background);
  // Away from the background first; the other way where that cannot reach
  // the ratio (a background of middle lightness).
  const bool lighter_first =
      RelativeLuminance(background) <= RelativeLuminance(wanted) || on_white > on_black;
  // The two contrasts multiply to 21, so the larger is at least 4.58: a ratio of 4.5 is reached at
  // one end, while 7 can fail at both.
  const double ends[2] = {lighter_first ? 1.0 : 0.0, lighter_first ? 0.0 : 1.0};
  for (double end : ends) {
    const auto colour_at = towards(end);
    if (ok(colour_at(1))) return Nearest(colour_at, ok);
  }
  // Neither white nor black reaches it: the one that comes nearer.
  return on_white >= on_black ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

double TextContrastFor(Rgb window, Rgb window_text, Rgb base, Rgb text) {
  const bool high_contrast = ContrastRatio(window_text, window) >= kHighContrastScheme &&
                             ContrastRatio(text, base) >= kHighContrastScheme;
  return high_contrast ? kHighContrastText : kTextContrast;
}

Rgb ReadableCheckColour(Rgb wanted, Rgb background, Rgb scheme_text, double ratio) {
  if (ContrastRatio(wanted, background) >= ratio) return wanted;
  if (wanted.r == wanted.g && wanted.g == wanted.b) return scheme_text;
  return ReadableHue(wanted, background, ratio);
}

Rgb EdgeBetween(Rgb background, Rgb text, double ratio) {
  auto ok = [&](Rgb c) { return ContrastRatio(c, background) >= ratio; };
  if (!ok(text)) return text;
  return Nearest(
      [&](double t) {
        // The channels promote to int, so b - a may be negative: from 255 to 0, t = 0.42 gives
        // 147.9, drawn as 148.
        auto mix = [t](std::uint8_t a, std::uint8_t b) {
          return Channel((a + t * (b - a)) / 255.0);
        };
        return Rgb{mix(background.r, text.r), mix(background.g, text.g), mix(background.b, text.b)};
      },
      ok);
}

}  // namespace karvolt
