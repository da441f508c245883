// SPDX-License-Identifier: GPL-3.0-or-later
// How the program shows a message to the user, as the layers below the
// window see it.
#pragma once

#include <functional>
#include <string>

namespace karvolt {

// Shows one modal message to the user and returns when it is closed.
using MessageFn = std::function<void(const std::string&)>;

}  // namespace karvolt
