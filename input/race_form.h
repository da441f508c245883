// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the main window that the checks and the results work on.
//
// The window implements RaceForm over its widgets; tests and the fuzzer use
// PlainForm, which holds the same texts and colours as plain values.
#pragma once

#include <array>
#include <string>

#include "input/check_colours.h"

namespace karvolt {

// The seven input fields. Their order here is no contract: the tab ring
// (ui/window_layout.cpp), the Test race and the fuzzer's records each name
// the fields they list.
enum class Field { GL1, GL2, GE, GA, TN1, TN2, Date };
inline constexpr int kFieldCount = 7;

// The two error-mark labels: LabelGEEr left of txtGE, LabelGAEr left of txtGA.
enum class Mark { GEEr, GAEr };
inline constexpr int kMarkCount = 2;

// The controls whose text colour the checks set.
enum class Tinted { TxtGE, LabelGE, TxtGA, LabelGA };
inline constexpr int kTintedCount = 4;

// The eight result labels of the Output frame.
enum class Result { P, Q, OneOverQ, POverQ, MNT1, MNW1, MNT2, MNW2 };
inline constexpr int kResultCount = 8;

inline constexpr const char* kErrorMark = "ERROR -->";

// One field's text, for a table keyed by field.
struct FieldText {
  Field field;
  const char* text;
};

// Each of the seven fields is in `table` exactly once.
template <std::size_t N>
constexpr bool EachFieldOnce(const std::array<FieldText, N>& table) {
  int seen[kFieldCount]{};
  for (const FieldText& entry : table) ++seen[static_cast<int>(entry.field)];
  for (int n : seen)
    if (n != 1) return false;
  return true;
}

class RaceForm {
 public:
  virtual ~RaceForm() = default;
  virtual std::string FieldText(Field f) const = 0;
  virtual void SetFieldText(Field f, const std::string& text) = 0;
  virtual void SetMark(Mark m, const std::string& caption) = 0;
  virtual void SetColor(Tinted t, Rgb color) = 0;
  virtual std::string ResultText(Result r) const = 0;
  virtual void SetResultText(Result r, const std::string& caption) = 0;
};

// A RaceForm of plain strings.
class PlainForm : public RaceForm {
 public:
  std::array<std::string, kFieldCount> fields;
  std::array<std::string, kMarkCount> marks;
  std::array<Rgb, kTintedCount> colors{};
  std::array<std::string, kResultCount> results;

  std::string& field(Field f) { return fields[static_cast<int>(f)]; }
  std::string& mark(Mark m) { return marks[static_cast<int>(m)]; }
  std::string& result(Result r) { return results[static_cast<int>(r)]; }
  Rgb color(Tinted t) const { return colors[static_cast<int>(t)]; }

  std::string FieldText(Field f) const override { return fields[static_cast<int>(f)]; }
  void SetFieldText(Field f, const std::string& text) override { field(f) = text; }
  void SetMark(Mark m, const std::string& caption) override { mark(m) = caption; }
  void SetColor(Tinted t, Rgb c) override { colors[static_cast<int>(t)] = c; }
  std::string ResultText(Result r) const override { return results[static_cast<int>(r)]; }
  void SetResultText(Result r, const std::string& caption) override { result(r) = caption; }
};

}  // namespace karvolt
