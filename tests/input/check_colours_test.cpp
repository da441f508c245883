// SPDX-License-Identifier: GPL-3.0-or-later
// The expected colours come from a brute-force search over the colours as
// drawn (8 bits a channel), written separately from the code under test.
#include <gtest/gtest.h>

#include <ostream>

#include "input/check_colours.h"

namespace karvolt {

void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "RGB(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kAdwaitaDarkBase{0x24, 0x24, 0x24};  // GTK's Adwaita dark, through Qt's gtk3 theme
constexpr Rgb kAdwaitaDarkText{0xf0, 0xf0, 0xf0};
constexpr Rgb kDarkerBase{0x3d, 0x3d, 0x3d};  // qt6ct's "darker" scheme
constexpr Rgb kMidGrey{0x80, 0x80, 0x80};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kYellow{0xff, 0xff, 0};

struct RatioCase {
  const char* name;
  Rgb a, b;
  double ratio;
};

class Ratio : public testing::TestWithParam<RatioCase> {};

TEST_P(Ratio, IsTheWcagContrastEitherWayRound) {
  const RatioCase& c = GetParam();
  EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.00005);
  EXPECT_DOUBLE_EQ(ContrastRatio(c.b, c.a), ContrastRatio(c.a, c.b));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Ratio,
    testing::Values(RatioCase{"black_on_white", kNormalBlack, kWhite, 21.0},
                    RatioCase{"same_colour", kMidGrey, kMidGrey, 1.0},
                    RatioCase{"red_on_white", kErrorRed, kWhite, 10.9498},
                    RatioCase{"red_on_adwaita_dark", kErrorRed, kAdwaitaDarkBase, 1.4176},
                    RatioCase{"red_on_darker", kErrorRed, kDarkerBase, 1.0081},
                    RatioCase{"black_on_darker", kNormalBlack, kDarkerBase, 1.9333},
                    // Fusion's line edit outline on Adwaita dark
                    RatioCase{
                        "outline_on_adwaita_dark", {0x21, 0x21, 0x21}, kAdwaitaDarkBase, 1.0373}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
  const char* name;
  Rgb wanted, background, scheme_text;
  Rgb shown;
  double ratio = kTextContrast;
};

class CheckColour : public testing::TestWithParam<CheckCase> {};

// The fixed colour where it reads; otherwise the scheme's text colour for
// black, and the nearest readable colour of the same hue for red.
TEST_P(CheckColour, ReadsOnItsBackground) {
  const CheckCase& c = GetParam();
  const Rgb shown = ReadableCheckColour(c.wanted, c.background, c.scheme_text, c.ratio);
  EXPECT_EQ(shown, c.shown);
  if (!(shown == c.scheme_text)) {
    EXPECT_GE(ContrastRatio(shown, c.background), c.ratio);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, CheckColour,
    testing::Values(
        CheckCase{"black_on_white", kNormalBlack, kWhite, {0x20, 0x20, 0x20}, kNormalBlack},
        CheckCase{"red_on_white", kErrorRed, kWhite, kNormalBlack, kErrorRed},
        CheckCase{"black_on_mid_grey", kNormalBlack, kMidGrey, kWhite, kNormalBlack},
        CheckCase{"black_on_adwaita_dark", kNormalBlack, kAdwaitaDarkBase, kAdwaitaDarkText,
                  kAdwaitaDarkText},
        CheckCase{"black_on_dark_grey", kNormalBlack, {0x59, 0x59, 0x59}, kWhite, kWhite},
        // Lightened, just until 4.5:1: one step darker falls short.
        CheckCase{
            "red_on_adwaita_dark", kErrorRed, kAdwaitaDarkBase, kAdwaitaDarkText, {255, 66, 66}},
        CheckCase{"red_on_darker", kErrorRed, kDarkerBase, kWhite, {255, 129, 129}},
        // A background lighter than the red: darkened instead.
        CheckCase{"red_on_mid_grey", kErrorRed, kMidGrey, kNormalBlack, {58, 0, 0}},
        CheckCase{"blue_on_adwaita_dark",
                  {0, 0, 128},
                  kAdwaitaDarkBase,
                  kAdwaitaDarkText,
                  {123, 123, 255}},
        // High-contrast schemes, 7:1: kept where it reaches that, lightened
        // further than 4.5:1 would (RGB(235, 0, 0) on black) where not.
        CheckCase{"red_on_white_high_contrast", kErrorRed, kWhite, kNormalBlack, kErrorRed,
                  kHighContrastText},
        CheckCase{"red_on_black_high_contrast",
                  kErrorRed,
                  kBlack,
                  kWhite,
                  {255, 94, 94},
                  kHighContrastText},
        CheckCase{"red_on_black", kErrorRed, kBlack, kWhite, {235, 0, 0}},
        CheckCase{"red_on_adwaita_dark_at_7",
                  kErrorRed,
                  kAdwaitaDarkBase,
                  kAdwaitaDarkText,
                  {255, 142, 142},
                  kHighContrastText},
        CheckCase{"black_on_black_high_contrast", kNormalBlack, kBlack, kYellow, kYellow,
                  kHighContrastText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckColour, LightensNoFurtherThanNeeded) {
  const Rgb shown = ReadableCheckColour(kErrorRed, kAdwaitaDarkBase, kAdwaitaDarkText);
  const Rgb one_step_darker{255, static_cast<std::uint8_t>(shown.g - 1),
                            static_cast<std::uint8_t>(shown.b - 1)};
  EXPECT_LT(ContrastRatio(one_step_darker, kAdwaitaDarkBase), kTextContrast);
}

struct SchemeCase {
  const char* name;
  Rgb window, window_text, base, text;
  double ratio;
};

class TextContrast : public testing::TestWithParam<SchemeCase> {};

// 7:1 on a scheme whose own texts stand out by 15:1 in the window and in the
// boxes alike, 4.5:1 elsewhere.
TEST_P(TextContrast, IsAaaOnAHighContrastScheme) {
  const SchemeCase& c = GetParam();
  EXPECT_EQ(TextContrastFor(c.window, c.window_text, c.base, c.text), c.ratio);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, TextContrast,
    testing::Values(
        SchemeCase{"black_on_white", kWhite, kNormalBlack, kWhite, kNormalBlack, 7.0},
        SchemeCase{"white_on_black", kBlack, kWhite, kBlack, kWhite, 7.0},
        SchemeCase{"yellow_on_black", kBlack, kYellow, kBlack, kYellow, 7.0},           // 19.6:1
        SchemeCase{"green_on_black", kBlack, {0, 0xff, 0}, kBlack, {0, 0xff, 0}, 7.0},  // 15.3:1
        // Fusion's light palette: 18.3:1 in the window, 21:1 in the boxes, where
        // the checks' own colours reach 7:1 anyway.
        SchemeCase{"fusion_light", {0xef, 0xef, 0xef}, kNormalBlack, kWhite, kNormalBlack, 7.0},
        // 11.2:1 and 13.6:1
        SchemeCase{"adwaita_dark",
                   {0x32, 0x32, 0x32},
                   kAdwaitaDarkText,
                   kAdwaitaDarkBase,
                   kAdwaitaDarkText,
                   4.5},
        // 16.2:1 in the window, 10.9:1 in the boxes
        SchemeCase{"darker", {0x22, 0x20, 0x20}, kWhite, kDarkerBase, kWhite, 4.5},
        // High contrast in the window only: 21:1, and 5.3:1 in the boxes
        SchemeCase{"boxes_grey", kBlack, kWhite, kMidGrey, kNormalBlack, 4.5}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  const char* name;
  Rgb background, text, edge;
};

class Edge : public testing::TestWithParam<EdgeCase> {};

TEST_P(Edge, StandsOutByThreeToOne) {
  const EdgeCase& c = GetParam();
  EXPECT_EQ(EdgeBetween(c.background, c.text, kEdgeContrast), c.edge);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, Edge,
    testing::Values(EdgeCase{"light", kWhite, kNormalBlack, {148, 148, 148}},
                    EdgeCase{"adwaita_dark", kAdwaitaDarkBase, kAdwaitaDarkText, {109, 109, 109}},
                    EdgeCase{"darker", kDarkerBase, kWhite, {135, 135, 135}},
                    // Text that does not stand out itself: the text colour.
                    EdgeCase{
                        "faint_text", kAdwaitaDarkBase, {0x30, 0x30, 0x30}, {0x30, 0x30, 0x30}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HueCase {
  const char* name;
  Rgb wanted, background;
  Rgb shown;
};

class Hue : public testing::TestWithParam<HueCase> {};

// The focused box's edge: the scheme's highlight, made to stand out by 3:1.
TEST_P(Hue, KeepsAColourThatStandsOut) {
  const HueCase& c = GetParam();
  EXPECT_EQ(ReadableHue(c.wanted, c.background, kEdgeContrast), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Highlights, Hue,
    testing::Values(
        HueCase{"fusion_on_white", {0x30, 0x8c, 0xc6}, kWhite, {0x30, 0x8c, 0xc6}},
        HueCase{"fusion_on_adwaita_dark", {0x30, 0x8c, 0xc6}, kAdwaitaDarkBase, {0x30, 0x8c, 0xc6}},
        HueCase{"darker_on_darker", {0x12, 0x60, 0x8a}, kDarkerBase, {27, 143, 205}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace karvolt
