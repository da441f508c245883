# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands a newcomer needs:
#   make run    installs what building the program needs, builds the program
#               alone (preset "program", build/program) and starts it
#   make test   installs the rest, builds everything (presets default, asan,
#               fuzz) and runs every test
#   make package  the Debian package of the program (preset "package")
# These three install missing Debian packages first (scripts/install-deps.sh),
# as do make deps (everything make test needs), make bench, test-asan and
# the fuzz targets; these install nothing:
#   make        builds everything of preset "default", installing nothing
#   make dist   build/karvolt-VERSION.tar.gz of the committed tree
#   make installcheck  the black-box window test against an installed
#               program (KARVOLT=/usr/bin/karvolt)

JOBS ?= $(shell nproc)
# CMake's own make, run from here, would announce every folder it enters.
MAKEFLAGS += --no-print-directory

.PHONY: all deps deps-run deps-package deps-test run test test-asan test-fuzz fuzz-build fuzz \
        build bench package dist installcheck clean

all: build

deps: deps-test

deps-run:
	@bash scripts/install-deps.sh run

deps-package:
	@bash scripts/install-deps.sh package

deps-test:
	@bash scripts/install-deps.sh test

run: deps-run
	cmake --preset program
	cmake --build --preset program -j $(JOBS)
	./build/program/ui/karvolt

# Everything of the default preset: the program, every suite and benchmark.
# It installs nothing: configuring names what is missing (make deps).
build:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: deps-test
	$(MAKE) build
	ctest --preset default -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-fuzz

# Every suite once more, built with address and undefined-behaviour sanitizers.
test-asan: deps-test
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

fuzz-build: deps-test
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# The seeds, the regressions and a bounded fuzz pass of about a minute.
test-fuzz: fuzz-build
	ctest --preset fuzz

# A longer fuzz run: make fuzz FUZZ_SECONDS=3600
FUZZ_SECONDS ?= 900
fuzz: fuzz-build
	./build/fuzz/fuzz/karvolt_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -max_len=512 -fork=$(JOBS) build/fuzz/fuzz/corpus fuzz/seeds

# build/package/karvolt_VERSION_amd64.deb, VERSION being project()'s in
# CMakeLists.txt: the program alone, built with Debian's hardening flags.
# The same commit gives the same bytes (packaging/reproducible.cmake).
package: deps-package
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack

# The release tarball: the committed tree (git archive, file times those of
# the commit), refused while anything is changed or untracked.
VERSION = $(shell sed -n 's/^project.Karvolt VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
dist:
	@test -z "$$(git status --porcelain)" || \
	  { echo "make dist: the tree has changes; commit or stash them first:" >&2; \
	    git status --short >&2; exit 1; }
	@mkdir -p build
	bash scripts/dist.sh $(VERSION) build/karvolt-$(VERSION).tar.gz
	@echo "build/karvolt-$(VERSION).tar.gz of $$(git rev-parse --short HEAD)"

# What a distribution's autopkgtest does: the black-box window test against
# the installed program (it needs what the test needs, make deps), in a
# home folder of its own that is removed afterwards, with none of the
# session's desktop settings.
KARVOLT ?= /usr/bin/karvolt
installcheck:
	@home=$$(mktemp -d); \
	env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u GTK_THEME -u QT_SCALE_FACTOR \
	  -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u LANGUAGE \
	  HOME=$$home XDG_RUNTIME_DIR=$$home CUPS_SERVER=/nonexistent \
	  bash tests/needs.sh fail xvfb:Xvfb dbus-daemon:dbus-run-session xdotool:xdotool \
	    python3:/usr/bin/python3 python3-pyatspi:import:pyatspi \
	    at-spi2-core:/usr/share/dbus-1/services/org.a11y.Bus.service -- \
	  bash tests/ui/with_xvfb.sh dbus-run-session -- \
	    /usr/bin/python3 tests/ui/blackbox_test.py $(KARVOLT); \
	status=$$?; rm -rf "$$home"; exit $$status

# Every figure of docs/performance.md, medians of ten or more runs.
bench: deps-test
	$(MAKE) build
	./build/default/bench/karvolt_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
	./build/default/bench/karvolt_ui_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
	/usr/bin/python3 bench/startup.py build/default 15

clean:
	rm -rf build
