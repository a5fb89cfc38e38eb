# Front door of the project: `make play` and `make test` do everything from a fresh clone.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SEED  ?= 0
SOAK_STAGES ?= 20000
JOBS       ?= $(shell nproc)
GAME_HOME  ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/skarnel
CTEST_ARGS ?=

PREFIX     ?= /usr/local

.PHONY: all deps build play serve install package package-check test test-release test-asan test-tsan fuzz soak bench data-preview clean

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

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNEL_SANITIZE=ON -DSKARNEL_BENCH=OFF

# The collector never frees at exit by design and the GL and AL drivers keep their own
# allocations, so leak reports are off; every other sanitizer finding fails the test.
test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CURDIR)/scripts/with-display.sh ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

$(TSAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNEL_TSAN=ON -DSKARNEL_BENCH=OFF

test-tsan: deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && $(CURDIR)/scripts/with-display.sh ctest --output-on-failure -j $(JOBS) -L tsan $(CTEST_ARGS)

# The monkey soak at full length: SOAK_STAGES stages of the real game with seeded random
# input on the windowless host (a short run of the same test is part of `make test`).
soak: build
	cd $(BUILD)/bin && SKARNEL_SOAK_STAGES=$(SOAK_STAGES) ./game_soak_tests --gtest_filter='SoakTest.TheMonkey*'

# The libFuzzer targets (clang, ASan and UBSan), each run for FUZZ_SECONDS from seeds
# made by the project's own code. Not part of `make test`; .ci/run runs it after.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNEL_FUZZ=ON \
	  -DSKARNEL_BENCH=OFF -DSKARNEL_FUZZ_SECONDS=$(FUZZ_SECONDS) -DSKARNEL_FUZZ_SEED=$(FUZZ_SEED)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz $(CTEST_ARGS)

bench: build
	cd $(BUILD)/bin && for b in bench_*; do $(CURDIR)/scripts/with-display.sh ./$$b || exit 1; done

data-preview: build
	cmake --build $(BUILD) --target data-preview

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
