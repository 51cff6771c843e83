# The two commands a newcomer needs: `make play` and `make test`.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_BENCH ?= build-bench
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
# Tests at once: the end-to-end and integration tests mostly wait on the programs they drive (turn times,
# countdowns, reconnects) and use a few per cent of a core, so three of them share a core (at most 16 at once).
TEST_JOBS  ?= $(shell n=$$((3 * $(JOBS))); [ $$n -gt 16 ] && n=16; echo $$n)

.PHONY: all deps build test unit-san core-only bench fuzz fuzz-seeds play package contact-sheet format clean

all: build

deps:
	@tools/install-deps.sh

# The benchmarks are built with everything else (not run), so they keep building; at the release build's
# -O3, so a warning that only its inlining brings up (GCC's false overlapping-copy warnings) stops this build
# too rather than only `make bench`.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIMBO_BENCH=ON \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O3 -g -DNDEBUG"
	cmake --build $(BUILD) -j $(JOBS)

# Every test: the full build's tests, then a clang build under ASan and UBSan: the server and the client
# (and the hall the server's tests start) are built with clang, and the core's unit tests, the rules engine's
# and the server's own tests (hostile peers, damaged state files) run under the sanitizers.
# That build also builds the fuzz targets (not run), so they keep building.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)
	$(MAKE) unit-san

unit-san: deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQIMBO_SANITIZE=ON \
	  -DQIMBO_FUZZ_TARGETS=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_SAN) -j $(JOBS) --target qimbo_unit_tests qimbo_rules_tests qimbo_server_tests fuzz_targets
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS) -L 'unit|server'

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQIMBO_TESTS=OFF -DQIMBO_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	$(BUILD_BENCH)/tests/qimbo_bench $(BENCH_ARGS)
	@if [ -x $(BUILD_BENCH)/tests/qimbo_desktop_bench ]; then \
	  QT_QPA_PLATFORM=offscreen $(BUILD_BENCH)/tests/qimbo_desktop_bench $(BENCH_ARGS); fi

fuzz: deps
	cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIMBO_DESKTOP=OFF -DQIMBO_TESTS=OFF \
	  -DQIMBO_FUZZ=ON -DQIMBO_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@for f in $(BUILD_FUZZ)/tests/fuzz_*; do \
	  echo "== $$f for $(FUZZ_SECONDS)s"; \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$(basename $$f); \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(BUILD_FUZZ)/ $(BUILD_FUZZ)/corpus/$$(basename $$f) \
	    tests/fuzz/seeds/$$(basename $$f) || exit 1; \
	done

# The frame target's seeds: one or more frames of every command, from each starting point of the target.
fuzz-seeds:
	tools/fuzz-frame-seeds.py tests/fuzz/seeds/fuzz_frames

play: build
	tools/play.sh $(BUILD)

# The Debian package $(BUILD)/qimbo_<version>_<arch>.deb, then its test (unpacked into a fresh tree, one hand
# played by the programs from there, about two minutes) and lintian, which fails on errors only.
package: build
	rm -f $(BUILD)/qimbo_*.deb
	cd $(BUILD) && cpack -G DEB
	tools/test-package.py $(BUILD)/qimbo_*.deb
	lintian --fail-on error $(BUILD)/qimbo_*.deb

# Every picture and the tiles as the table lays them, on one sheet: $(BUILD)/contact-sheet.png.
contact-sheet: build
	$(BUILD)/tests/desktop/qimbo-contact-sheet $(BUILD)/contact-sheet.png

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_BENCH) $(BUILD_FUZZ)
