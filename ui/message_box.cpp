// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_box.h"

#include <QMessageBox>
#include <QString>

namespace karvolt {

void ShowMessageBox(QWidget* parent, const std::string& text) {
  // QMessageBox::information() would always add an icon.
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.setObjectName("KarvoltMessage");
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace karvolt
