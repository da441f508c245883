// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_icon.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "ui/icons/window_icon.h"

namespace karvolt {

namespace {

// The hicolor sizes the package installs besides 32 (ui/CMakeLists.txt
// compiles their PNGs in under :/icons).
constexpr int kOtherIconSizes[] = {16, 22, 24, 48, 64, 128, 256};

}  // namespace

QIcon WindowIcon() {
  QIcon icon(QPixmap::fromImage(
      QImage(kWindowIconRgba, kWindowIconSize, kWindowIconSize, QImage::Format_RGBA8888)));
  // Qt's own PNG reader, no image plugin.
  for (int size : kOtherIconSizes)
    icon.addFile(QString(":/icons/hicolor/%1x%1/apps/org.karvolt.karvolt.png").arg(size),
                 QSize(size, size));
  return icon;
}

}  // namespace karvolt
