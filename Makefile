# Front door of the project: `make play` and `make test` do everything from a fresh clone.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
GAME_HOME  ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/skarnel
CTEST_ARGS ?=

.PHONY: all deps build play test test-release test-asan test-tsan fuzz bench data-preview clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: build
	@mkdir -p "$(GAME_HOME)"
	@cd "$(GAME_HOME)" && $(CURDIR)/scripts/with-display.sh $(CURDIR)/$(BUILD)/bin/skarnel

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

# The libFuzzer targets (clang, ASan and UBSan), each run for FUZZ_SECONDS from seeds
# made by the project's own code. Not part of `make test`; .ci/run runs it after.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNEL_FUZZ=ON \
	  -DSKARNEL_BENCH=OFF -DSKARNEL_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz $(CTEST_ARGS)

bench: build
	cd $(BUILD)/bin && for b in bench_*; do $(CURDIR)/scripts/with-display.sh ./$$b || exit 1; done

data-preview: build
	cmake --build $(BUILD) --target data-preview

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
