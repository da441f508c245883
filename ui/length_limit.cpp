// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/length_limit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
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

// Whether QLineEdit takes a key's text as typed characters: the rule of its
// own key handling (a printable text, not with Ctrl alone or Ctrl+Shift).
bool InsertsText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar c = text.front();
  if (c.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  return c.isPrint() || c.category() == QChar::Other_PrivateUse || IsPairAt(text, 0);
}

}  // namespace

QString FitInsertion(QStringView inserted, int length, int removed, int limit) {
  inserted = inserted.left(FirstLineBreak(inserted));
  const int room = std::max(0, limit - (length - removed));
  return inserted.left(FirstCodePoints(inserted, room)).toString();
}

LimitedLineEdit::LimitedLineEdit(int limit, QWidget* parent) : QLineEdit(parent), limit_(limit) {}

QString LimitedLineEdit::Fit(QStringView inserted, int removed) const {
  return FitInsertion(inserted, CodePoints(text()), removed, limit_);
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) return QLineEdit::keyPressEvent(event);
  if (event->matches(QKeySequence::Paste)) {
    // Ctrl+Shift+Insert pastes the selection, where there is one (X11).
    const bool selection = event->key() == Qt::Key_Insert &&
                           event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           QGuiApplication::clipboard()->supportsSelection();
    Paste(selection ? QClipboard::Selection : QClipboard::Clipboard);
    event->accept();
    return;
  }
  if (!InsertsText(*event)) return QLineEdit::keyPressEvent(event);
  const QString typed = event->text();
  const QString fitted = Fit(typed, CodePoints(selectedText()));
  if (fitted == typed) return QLineEdit::keyPressEvent(event);
  event->accept();
  if (fitted.isEmpty()) {
    // Nothing fits. A selection still goes, as the characters would have
    // replaced it; without one the key is refused, and the text and its
    // undo history stay as they were.
    if (hasSelectedText()) del();
    return;
  }
  QKeyEvent cut(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                event->nativeVirtualKey(), event->nativeModifiers(), fitted, event->isAutoRepeat(),
                static_cast<quint16>(event->count()));
  QLineEdit::keyPressEvent(&cut);
}

void LimitedLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (isReadOnly() || commit.isEmpty()) return QLineEdit::inputMethodEvent(event);
  // The line edit removes the selection, then the range the event replaces
  // around the cursor, then inserts the committed text.
  QString rest = text();
  qsizetype at = cursorPosition();
  if (hasSelectedText()) {
    at = selectionStart();
    rest.remove(at, selectionLength());
  }
  const qsizetype from = std::clamp<qsizetype>(at + event->replacementStart(), 0, rest.size());
  const qsizetype count = std::clamp<qsizetype>(event->replacementLength(), 0, rest.size() - from);
  const int removed =
      CodePoints(text()) - CodePoints(rest) + CodePoints(QStringView(rest).mid(from, count));
  const QString fitted = Fit(commit, removed);
  if (fitted == commit) return QLineEdit::inputMethodEvent(event);
  QInputMethodEvent cut(event->preeditString(), event->attributes());
  cut.setCommitString(fitted, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&cut);
  event->setAccepted(cut.isAccepted());
}

void LimitedLineEdit::dropEvent(QDropEvent* event) {
  // A drop lands between two characters and replaces nothing; like a paste
  // it is an undo step of its own.
  const QString dropped = event->mimeData()->text();
  if (isReadOnly() || dropped.isEmpty()) return QLineEdit::dropEvent(event);
  const QString fitted = Fit(dropped, 0);
  if (fitted.isEmpty()) {
    event->ignore();  // refused: the source keeps its text
    return;
  }
  // Only part of a moved text arrives: the source must keep it all, so the
  // drop is a copy, or refused where the source allows no copy.
  const bool cut_move = fitted != dropped && event->proposedAction() == Qt::MoveAction;
  if (cut_move && !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return;
  }
  EndUndoStep();
  if (fitted == dropped) {
    QLineEdit::dropEvent(event);
  } else {
    QMimeData cut_data;
    cut_data.setText(fitted);
    QDropEvent cut(event->position(), event->possibleActions(), &cut_data, event->buttons(),
                   event->modifiers());
    cut.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&cut);
    event->setDropAction(cut_move ? Qt::CopyAction : cut.dropAction());
    event->setAccepted(cut.isAccepted());
  }
  EndUndoStep();
}

void LimitedLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection, where there is one (X11).
  if (event->button() == Qt::MiddleButton && !isReadOnly() &&
      QGuiApplication::clipboard()->supportsSelection()) {
    deselect();
    Paste(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The line edit's own menu, whose Paste pastes what fits.
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QString paste = QLineEdit::tr("&Paste");
  for (QAction* action : menu->actions()) {
    if (action->text().section(u'\t', 0, 0) != paste) continue;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
  }
  menu->popup(event->globalPos());
}

void LimitedLineEdit::Paste(QClipboard::Mode mode) {
  const QString clip = QGuiApplication::clipboard()->text(mode);
  const QString fitted = Fit(clip, CodePoints(selectedText()));
  if (fitted.isEmpty() && !hasSelectedText()) return;  // nothing fits, nothing changes
  // A paste is an undo step of its own, as in the line edit's own paste.
  EndUndoStep();
  insert(fitted);
  EndUndoStep();
}

// The line edit ends an undo step where its cursor moves, and where it is
// cleared; it has no other call for it. Before a selection is replaced a new
// step begins anyway. In an empty text the cursor cannot move, but clearing
// it changes nothing and still ends the step, so that the edit that emptied
// the field stays a step of its own.
void LimitedLineEdit::EndUndoStep() {
  if (hasSelectedText()) return;
  if (text().isEmpty()) {
    clear();
    return;
  }
  const int at = cursorPosition();
  setCursorPosition(at > 0 ? at - 1 : at + 1);
  setCursorPosition(at);
}

}  // namespace karvolt
