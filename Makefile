# The two commands a newcomer needs: `make play` and `make test`.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_BENCH ?= build-bench
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)

.PHONY: all deps build test unit-san core-only bench fuzz fuzz-seeds play contact-sheet format clean

all: build

deps:
	@tools/install-deps.sh

# The benchmarks are built with everything else (not run), so they keep building.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIMBO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

# Every test: the full build's tests, then the core alone (no Qt) with its unit tests under ASan and UBSan;
# that build also builds the fuzz targets (not run), so they keep building.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) unit-san

unit-san: deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQIMBO_DESKTOP=OFF -DQIMBO_SANITIZE=ON \
	  -DQIMBO_FUZZ_TARGETS=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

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

# Every picture and the tiles as the table lays them, on one sheet: $(BUILD)/contact-sheet.png.
contact-sheet: build
	$(BUILD)/tests/desktop/qimbo-contact-sheet $(BUILD)/contact-sheet.png

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_BENCH) $(BUILD_FUZZ)
