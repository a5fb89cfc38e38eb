# Front door of the project: `make play` and `make test` do everything from a fresh clone.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 60
FUZZ_SEED  ?= 0
SOAK_STAGES ?= 20000
JOBS       ?= $(shell nproc)
GAME_HOME  ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/skarnel
CTEST_ARGS ?=

PREFIX     ?= /usr/local

# ccache (when installed, the builds compile through it): paths below the clone are
# hashed relative to it and the fresh files of a new clone do not disable the direct
# mode, so a clone in another folder reuses what an earlier one compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
export CCACHE_SLOPPINESS ?= include_file_mtime,include_file_ctime,time_macros

.PHONY: all deps build play serve install package package-check test test-release test-asan test-tsan \
        asan-build tsan-build fuzz fuzz-gate soak bench data-preview clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The game, with the bundled score server beside it unless SKARNEL_SCORE_SERVER is set.
play: build
	@$(CURDIR)/scripts/play.sh $(CURDIR)/$(BUILD)/bin "$(GAME_HOME)"

# The score server alone, in the foreground, on the game's database (Ctrl-C stops it).
SERVE_LISTEN ?= 127.0.0.1:8518
serve: build
	@mkdir -p "$(GAME_HOME)"
	$(CURDIR)/$(BUILD)/bin/skarnel-scores --listen $(SERVE_LISTEN) --database "$(GAME_HOME)/scores.db"

# The game, its data, launcher, desktop entry, icons, metainfo and man pages under
# $(PREFIX) (DESTDIR is honoured for staging).
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package skarnel_<version>_<arch>.deb in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# The package built and checked: file list and runtime-only dependencies.
package-check: build
	bash scripts/check-package.sh $(BUILD)

test: test-release test-asan

test-release: build
	cd $(BUILD) && $(CURDIR)/scripts/with-display.sh ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# One clang build with AddressSanitizer and UndefinedBehaviorSanitizer serves both the
# sanitizer suite and the fuzz targets (SKARNEL_FUZZ: fuzzer coverage in every library).
# A build folder configured otherwise (an older gcc one) is made again.
ASAN_CONFIGURE = CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKARNEL_FUZZ=ON -DSKARNEL_BENCH=OFF
$(ASAN_BUILD)/CMakeCache.txt:
	$(ASAN_CONFIGURE)

asan-build: deps $(ASAN_BUILD)/CMakeCache.txt
	@grep -q '^SKARNEL_FUZZ:BOOL=ON' $(ASAN_BUILD)/CMakeCache.txt || { \
	  echo "$(ASAN_BUILD): configured without clang's fuzzer coverage, configuring it again"; \
	  rm -rf $(ASAN_BUILD); $(ASAN_CONFIGURE); }
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The collector never frees at exit by design and the GL and AL drivers keep their own
# allocations, so leak reports are off; every other sanitizer finding fails the test.
# The fuzz gate is not part of the suite (`make fuzz-gate`).
test-asan: asan-build
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CURDIR)/scripts/with-display.sh ctest --output-on-failure -j $(JOBS) -LE '^fuzz$$' $(CTEST_ARGS)

$(TSAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNEL_TSAN=ON -DSKARNEL_BENCH=OFF

# Only the programs labelled tsan (target tsan_tests) are built and run.
tsan-build: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) --target tsan_tests -j $(JOBS)

# Every process writes its reports into tsan-reports/ (the programs the tests launch
# too, whatever their test makes of their exit status); any report fails the run.
# The uninstrumented system libraries' own calls are not checked (tests/tsan.supp says why).
TSAN_REPORTS = $(CURDIR)/$(TSAN_BUILD)/tsan-reports
test-tsan: tsan-build
	rm -rf $(TSAN_REPORTS) && mkdir -p $(TSAN_REPORTS)
	cd $(TSAN_BUILD) && status=0; \
	  TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$(CURDIR)/tests/tsan.supp log_path=$(TSAN_REPORTS)/report" \
	  $(CURDIR)/scripts/with-display.sh ctest --output-on-failure -j $(JOBS) -L '^tsan$$' $(CTEST_ARGS) || status=$$?; \
	  if [ -n "$$(ls -A $(TSAN_REPORTS))" ]; then \
	    for f in $(TSAN_REPORTS)/*; do echo "== $$f"; head -n 60 "$$f"; done; \
	    echo "ThreadSanitizer: $$(ls $(TSAN_REPORTS) | wc -l) process(es) reported, see $(TSAN_REPORTS)"; status=1; \
	  fi; exit $$status

# The monkey soak at full length: SOAK_STAGES stages of the real game with seeded random
# input on the windowless host (a short run of the same test is part of `make test`).
soak: build
	cd $(BUILD)/bin && SKARNEL_SOAK_STAGES=$(SOAK_STAGES) ./game_soak_tests --gtest_filter='SoakTest.TheMonkey*'

# The libFuzzer targets of the sanitizer build, from seeds made by the project's own
# code. `make fuzz` hunts for FUZZ_SECONDS per target (a new seed each run unless
# FUZZ_SEED is set) and keeps what it finds in $(ASAN_BUILD)/fuzz/<target>/corpus.
# `make fuzz-gate`, run by .ci/run, tries a fixed number of inputs per target from a
# fixed seed, so it explores the same inputs on any machine.
fuzz: asan-build
	cmake -S . -B $(ASAN_BUILD) -DSKARNEL_FUZZ_SECONDS=$(FUZZ_SECONDS) -DSKARNEL_FUZZ_SEED=$(FUZZ_SEED) >/dev/null
	cmake --build $(ASAN_BUILD) --target fuzz_targets -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L '^fuzz$$' $(CTEST_ARGS)

fuzz-gate: asan-build
	cmake -S . -B $(ASAN_BUILD) -DSKARNEL_FUZZ_SECONDS=0 -DSKARNEL_FUZZ_SEED=1 >/dev/null
	cmake --build $(ASAN_BUILD) --target fuzz_targets -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L '^fuzz$$' $(CTEST_ARGS)

bench: build
	cd $(BUILD)/bin && for b in bench_*; do $(CURDIR)/scripts/with-display.sh ./$$b || exit 1; done

data-preview: build
	cmake --build $(BUILD) --target data-preview

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
