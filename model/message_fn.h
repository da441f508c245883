// SPDX-License-Identifier: GPL-3.0-or-later
// MessageFn, the callback for a message box: how the layers below the
// window show a message to the user. The window passes a modal box, a test
// or the fuzzer a recorder. Here, at the bottom, because the engine is its
// first user (ComputeProbability's failure texts).
#pragma once

#include <functional>
#include <string>

namespace karvolt {

// Shows one modal message to the user and returns when it is closed.
using MessageFn = std::function<void(const std::string&)>;

}  // namespace karvolt
