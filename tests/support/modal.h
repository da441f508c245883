// SPDX-License-Identifier: GPL-3.0-or-later
// Closing modal boxes from inside a test: the box blocks in exec(), so a
// timer waits for it, lets the test look at it, and closes it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace karvolt::test_support {

// Each modal widget that opens while the guard lives is handed to `inspect`
// and then closed (OK for a message box, reject for any other dialog),
// unless `inspect` closed it itself (pressed a button of its own choice).
class ModalCloser {
 public:
  explicit ModalCloser(std::function<void(QWidget*)> inspect = {}) : inspect_(std::move(inspect)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  int closed() const { return closed_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A property marks the boxes already handled; a later box may well be
    // built at the same address as an earlier one.
    if (!modal || modal->property("closedByTest").toBool()) return;
    modal->setProperty("closedByTest", true);
    if (inspect_) inspect_(modal);
    ++closed_;
    if (!modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
        return;
      }
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  }

  std::function<void(QWidget*)> inspect_;
  QTimer timer_;
  int closed_ = 0;
};

}  // namespace karvolt::test_support
