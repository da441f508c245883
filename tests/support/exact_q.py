#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Exact Q for the large races of tests/model/probability_test.cpp.

Counts, in Python's integers, the outcomes of all remaining games by the
final lead in half-games (as tests/support/exact_race.h does, without its
62-game limit) and prints each race's Q as the double nearest the exact
fraction. Run once; the values are copied into the test's table.
"""
from fractions import Fraction
from math import comb

# GL1, GL2, GE, GA2 (the lead in half-games).
RACES = [
    (60, 75, 20, 7),
    (150, 120, 40, 12),
    (400, 350, 125, 24),
    (300, 260, 60, 90),
    (600, 600, 600, 6),
    (700, 430, 108, 40),
    (520, 600, 98, 300),
    (500, 500, 0, 1000),
]


def exact_q(gl1, gl2, ge, ga2):
    outside = gl1 + gl2 - 2 * ge
    weighted = 0
    for x in range(outside + 1):  # outside games that go the 1st place team's way
        for h in range(ge + 1):  # head-to-head games the 1st place team wins
            final = ga2 + (2 * x - outside) + (4 * h - 2 * ge)
            ways = comb(outside, x) * comb(ge, h)
            if final < 0:
                weighted += 2 * ways
            elif final == 0:
                weighted += ways
    return Fraction(weighted, 2 ** (outside + ge + 1))


if __name__ == "__main__":
    for gl1, gl2, ge, ga2 in RACES:
        assert (gl1 + gl2 + ga2) % 2 == 0, "a lead that fits both schedules"
        q = exact_q(gl1, gl2, ge, ga2)
        print(f"{gl1}, {gl2}, {ge}, {ga2 / 2}: {gl1 + gl2 - ge} games, Q = {float(q)!r}")
