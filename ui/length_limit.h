// SPDX-License-Identifier: GPL-3.0-or-later
// The maximum typed length of the window's single-line text boxes, kept the
// way a Windows edit control keeps its limit.
//
// What a user types, pastes, drops or enters through an input method never
// leaves a field longer than its limit; an edit that only removes characters
// is always taken. The program itself may write a longer text ("5e3"
// normalises to "5000" in a 3-character field): a user can shorten it, never
// lengthen it. Every edit goes through the line edit's own editing, so its
// undo history holds each one as made: Ctrl+Z after a cut paste brings back
// the text before it, and Ctrl+Shift+Z the cut paste again.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QString>
#include <QStringView>

namespace karvolt {

// What of `inserted` goes into a field of `limit` code points that holds
// `length` code points, once the edit has removed `removed` of them (the
// selection it replaces): the insertion ends at its first line break (LF, CR,
// U+2028, U+2029) and keeps as many of its first code points as fit.
//   limit 3, "5000" all selected, "123456" pasted -> "123"
//   limit 3, "5000", "9" typed at the end         -> ""
//   limit 3, "5000", one "0" selected, "1" typed  -> "" (the "0" still goes)
//   limit 12, "", "Philadelphia Phillies"         -> "Philadelphia"
//   limit 12, "", "Bra\nves"                      -> "Bra"
QString FitInsertion(QStringView inserted, int length, int removed, int limit);

// A single-line text box with a maximum typed length in code points.
class LimitedLineEdit : public QLineEdit {
 public:
  LimitedLineEdit(int limit, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // What of `inserted` fits once `removed` code points are taken out.
  QString Fit(QStringView inserted, int removed) const;
  // Ctrl+V, the context menu's Paste, the middle button's paste of the
  // selection: what fits of the clipboard replaces the selection.
  void Paste(QClipboard::Mode mode);
  void EndUndoStep();

  int limit_;
};

}  // namespace karvolt
