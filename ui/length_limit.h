// SPDX-License-Identifier: GPL-3.0-or-later
// The maximum typed length of the window's single-line text boxes.
//
// What a user types, pastes, drops or enters through an input method never
// makes a field longer than its limit, while the program itself may write a
// longer text there ("5e3" normalises to "5000" in a 3-character field).
// Deleting and replacing characters of such a text stays possible; it only
// cannot grow.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace karvolt {

// What a user's edit may keep. `before` is the text before the edit, `after`
// the text the edit made, `cursor` the cursor behind it (at the end of what
// was inserted), `limit` the field's maximum length in Unicode code points.
// The inserted text ends at its first line break (LF, CR, U+2028, U+2029),
// and keeps only as many of its first characters as fit:
//   limit 3, "12" + "34" pasted at the end       -> "123", cursor 3
//   limit 12, "" + "Philadelphia Phillies"       -> "Philadelphia"
//   limit 12, "" + "Bra\nves"                    -> "Bra"
//   limit 3, "5000" (written by the program) + "9" typed -> "5000"
//   limit 3, "5000" with one "0" selected and "1" typed  -> "5100"
//   limit 3, "5000" with the last "0" deleted            -> "500"
// A text longer than the limit may keep its length, never grow.
struct LimitedEdit {
  QString text;
  int cursor = 0;
};
LimitedEdit LimitEdit(const QString& before, const QString& after, int cursor, int limit);

// Applies LimitEdit to every change a user makes in its line edit: Qt runs
// the validator on every change of the text, user's or program's, and takes
// over the text it returns.
class LengthLimit : public QValidator {
 public:
  LengthLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int& cursor) const override;
  int limit() const { return limit_; }
  // The program's own writes pass unchanged.
  void WriteText(QLineEdit& edit, const QString& text);

 private:
  int limit_;
  bool writing_ = false;
  mutable QString accepted_;  // the text as the last change left it
};

// A single-line text box with a maximum typed length.
class LimitedLineEdit : public QLineEdit {
 public:
  LimitedLineEdit(int limit, QWidget* parent);
  // The program's write: may be longer than the limit.
  void WriteText(const QString& text) { limit_->WriteText(*this, text); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  LengthLimit* limit_;
};

}  // namespace karvolt
