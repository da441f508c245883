// SPDX-License-Identifier: GPL-3.0-or-later
// An array with one element for each value of an enum, indexed by the value.
#pragma once

#include <array>
#include <cstddef>

namespace karvolt {

// An std::array of N elements, one for each value of the enum E (whose
// values run from 0 to N - 1), indexed by the value itself:
// `colors[Tinted::TxtGE]` rather than `colors[static_cast<int>(Tinted::TxtGE)]`.
// It is still an std::array: it is initialised, copied, compared and
// iterated as one, and a loop that counts may still index it by number.
template <typename E, typename T, std::size_t N>
struct EnumArray : std::array<T, N> {
  using std::array<T, N>::operator[];
  constexpr T& operator[](E e) { return (*this)[static_cast<std::size_t>(e)]; }
  constexpr const T& operator[](E e) const { return (*this)[static_cast<std::size_t>(e)]; }
};

}  // namespace karvolt
