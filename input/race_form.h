// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the main window that the checks and the results work on.
//
// The window implements RaceForm over its widgets; tests and the fuzzer use
// PlainForm, which holds the same texts and colours as plain values.
#pragma once

#include <array>
#include <string>

#include "input/check_colours.h"
#include "input/enum_array.h"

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

// One element for each field, mark, tinted control or result label.
template <typename T>
using ByField = EnumArray<Field, T, kFieldCount>;
template <typename T>
using ByMark = EnumArray<Mark, T, kMarkCount>;
template <typename T>
using ByTinted = EnumArray<Tinted, T, kTintedCount>;
template <typename T>
using ByResult = EnumArray<Result, T, kResultCount>;

inline constexpr const char* kErrorMark = "ERROR -->";

// One field's text, for a table keyed by field.
struct FieldText {
  Field field;
  const char* text;
};

// Each of the seven fields is in `table` exactly once.
template <std::size_t N>
constexpr bool EachFieldOnce(const std::array<FieldText, N>& table) {
  ByField<int> seen{};
  for (const FieldText& entry : table) ++seen[entry.field];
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
  ByField<std::string> fields;
  ByMark<std::string> marks;
  ByTinted<Rgb> colors{};
  ByResult<std::string> results;

  std::string& field(Field f) { return fields[f]; }
  std::string& mark(Mark m) { return marks[m]; }
  std::string& result(Result r) { return results[r]; }
  Rgb color(Tinted t) const { return colors[t]; }

  std::string FieldText(Field f) const override { return fields[f]; }
  void SetFieldText(Field f, const std::string& text) override { field(f) = text; }
  void SetMark(Mark m, const std::string& caption) override { mark(m) = caption; }
  void SetColor(Tinted t, Rgb c) override { colors[t] = c; }
  std::string ResultText(Result r) const override { return results[r]; }
  void SetResultText(Result r, const std::string& caption) override { result(r) = caption; }
};

}  // namespace karvolt
