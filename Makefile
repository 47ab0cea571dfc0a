# The two commands a newcomer needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
CMAKE_FLAGS ?=

.PHONY: all deps build game run setup test test-fast test-asan fuzz bench clean

all: build

deps:
	@./scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Only what playing needs: the test programs are built by the test targets.
game: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target tankfall tankfall-data

# The game starts in the player's own folder (scripts/player-folder), which
# the build data is linked into; paths in ARGS are relative to here.
run: game
	@dir=$$(./scripts/player-folder $(BUILD)/data) && \
	  echo "Your files (autoexec.cfg, errors.txt, screenshots) are in $$dir" && \
	  exec "$(BUILD)/tankfall" --data "$$dir" $(ARGS)

# The setup program edits the same autoexec.cfg, in the player's folder.
setup: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target tankfall-setup tankfall-data
	@dir=$$(./scripts/player-folder $(BUILD)/data) && exec "$(BUILD)/tankfall-setup" --data "$$dir" $(ARGS)

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j4

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DTF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j4

# The three reader fuzzers (clang, libFuzzer), side by side for FUZZ_SECONDS each.
$(FUZZ_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTF_FUZZ=ON -DTF_BENCH=OFF $(CMAKE_FLAGS)

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --target tankfall-fuzz
	./scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(BUILD)/data

test: test-fast test-asan fuzz

bench: build
	cd $(BUILD)/data && ../tankfall-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
