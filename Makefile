# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands a newcomer needs: `make run` and `make test`.
# Both install missing Debian packages first (scripts/install-deps.sh).

JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-asan test-fuzz fuzz-build fuzz bench package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

run: build
	./build/default/ui/karvolt

test: build
	ctest --preset default -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz

# Every suite once more, built with address and undefined-behaviour sanitizers.
test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

fuzz-build: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# The seeds, the regressions and a bounded fuzz pass of about a minute.
test-fuzz: fuzz-build
	ctest --preset fuzz

# A longer fuzz run: make fuzz FUZZ_SECONDS=3600
FUZZ_SECONDS ?= 900
fuzz: fuzz-build
	./build/fuzz/fuzz/karvolt_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -max_len=512 -fork=$(JOBS) build/fuzz/fuzz/corpus fuzz/seeds

# build/default/karvolt_1.0.0_amd64.deb
package: build
	cd build/default && cpack

# Every figure of the README's Performance section, medians of ten or more runs.
bench: build
	./build/default/bench/karvolt_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
	./build/default/bench/karvolt_ui_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
	/usr/bin/python3 bench/startup.py build/default 15

clean:
	rm -rf build
