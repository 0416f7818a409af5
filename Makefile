# ZEP2009: `make run` builds and starts the program, `make test` builds and runs every test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build/release
TEST_BUILD := build/test
DATA ?= $(CURDIR)/data

.PHONY: run build test bench fuzz deps clean

deps:
	@bash tools/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target zep2009 zepdb nodosimp

run: build
	@bash tools/prepare_data.sh "$(DATA)"
	@cd "$(DATA)" && DIR2009="$(DATA)" "$(CURDIR)/$(BUILD)/shell/zep2009" $(ARGS)

test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZEP_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j$(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j$(JOBS)

bench: deps
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DZEP_BENCH=ON >/dev/null
	@cmake --build build/bench -j$(JOBS)
	@bash tools/run_benchmarks.sh build/bench

# libFuzzer runs of the table engine's readers and key expressions (clang,
# outside the test build); CI runs each for a minute.
FUZZ_SECONDS ?= 60
fuzz:
	@bash tools/deps.sh clang libclang-rt-14-dev
	@bash tools/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
