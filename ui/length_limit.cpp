// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/length_limit.h"

#include <QKeyEvent>
#include <algorithm>

namespace karvolt {

namespace {

bool IsPairAt(QStringView s, qsizetype i) {
  return i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate();
}

int CodePoints(QStringView s) {
  int n = 0;
  for (qsizetype i = 0; i < s.size(); i += IsPairAt(s, i) ? 2 : 1) ++n;
  return n;
}

// UTF-16 units of the first `n` code points of `s`.
qsizetype FirstCodePoints(QStringView s, int n) {
  qsizetype i = 0;
  for (; n > 0 && i < s.size(); --n) i += IsPairAt(s, i) ? 2 : 1;
  return i;
}

// A pasted line break ends the paste, as in a single-line box elsewhere.
qsizetype FirstLineBreak(QStringView s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029') return i;
  }
  return s.size();
}

// How many code points an edit may insert into a text of `length` code
// points once it has removed `removed` of them: up to the limit, or up to the
// text's own length where the program wrote a longer one.
int Room(int limit, int length, int removed) {
  return std::max(limit, length) - (length - removed);
}

}  // namespace

LimitedEdit LimitEdit(const QString& before, const QString& after, int cursor, int limit) {
  // The edit replaced before[prefix, before.size() - suffix) with
  // after[prefix, after.size() - suffix); what was inserted ends at the
  // cursor. Where the split is ambiguous (the insertion begins with what it
  // replaced), every split gives the same result below.
  cursor = std::clamp(cursor, 0, static_cast<int>(after.size()));
  const qsizetype common = std::min(before.size(), after.size());
  qsizetype suffix = 0;
  const qsizetype max_suffix = std::min<qsizetype>(common, after.size() - cursor);
  while (suffix < max_suffix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  if (suffix > 0 && after[after.size() - suffix].isLowSurrogate()) --suffix;
  qsizetype prefix = 0;
  while (prefix < common - suffix && before[prefix] == after[prefix]) ++prefix;
  if (prefix > 0 && after[prefix - 1].isHighSurrogate()) --prefix;

  const QStringView removed = QStringView(before).mid(prefix, before.size() - prefix - suffix);
  QStringView inserted = QStringView(after).mid(prefix, after.size() - prefix - suffix);
  inserted = inserted.left(FirstLineBreak(inserted));
  inserted = inserted.left(
      FirstCodePoints(inserted, Room(limit, CodePoints(before), CodePoints(removed))));

  LimitedEdit kept;
  kept.text = after.left(prefix) + inserted.toString() + after.right(suffix);
  kept.cursor = static_cast<int>(prefix + inserted.size());
  return kept;
}

QValidator::State LengthLimit::validate(QString& input, int& cursor) const {
  if (!writing_ && input != accepted_) {
    LimitedEdit kept = LimitEdit(accepted_, input, cursor, limit_);
    if (kept.text != input) {
      // Qt takes the corrected text over as the edit's result.
      input = kept.text;
      cursor = kept.cursor;
    }
  }
  accepted_ = input;
  return Acceptable;
}

void LengthLimit::WriteText(QLineEdit& edit, const QString& text) {
  writing_ = true;
  edit.setText(text);
  writing_ = false;
}

LimitedLineEdit::LimitedLineEdit(int limit, QWidget* parent)
    : QLineEdit(parent), limit_(new LengthLimit(limit, this)) {
  setValidator(limit_);
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* event) {
  // A typed character that cannot fit is refused here, before the box
  // changes: the validator would have to rewrite the text, which empties
  // the box's undo history.
  const QString typed = event->text();
  const bool inserts =
      !typed.isEmpty() && typed.front().isPrint() &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (inserts && !hasSelectedText()) {
    if (CodePoints(typed) > Room(limit_->limit(), CodePoints(text()), 0)) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace karvolt
