// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace karvolt {

// The window's icon at every size the desktop entry installs (hicolor 16 to
// 256 pixels), so that a taskbar, a window switcher or a HiDPI title bar
// takes the size it shows rather than scaling one up. The 32 px image is
// compiled in as its pixels (ui/icons/window_icon.h); the others are the
// installed PNGs, compiled in as resources and decoded when a size is first
// asked for.
QIcon WindowIcon();

}  // namespace karvolt
