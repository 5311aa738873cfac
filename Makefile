# Front door. Every target installs missing Debian packages first (scripts/install-deps).
# Standard output belongs to the program a target runs (make sim ARGS="level 1 --json" | ...):
# everything the build itself says goes to standard error.
PRESET ?= release
WERROR ?= OFF
ARGS ?=
BIN := build/$(PRESET)/bin
JOBS ?= $(shell nproc)

.PHONY: deps configure build test play sim bench asan-test fuzz clean

deps:
	@scripts/install-deps >&2

configure: deps
	@cmake --preset $(PRESET) -DLUMO_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) >&2

test: build
	ctest --preset $(PRESET)

play: build
	@if [ -x $(BIN)/lumoveldrix ]; then $(BIN)/lumoveldrix $(ARGS); else $(BIN)/lumo-sim demo 1; fi

sim: build
	@$(BIN)/lumo-sim $(ARGS)

bench: build
	@for b in $(BIN)/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true $(ARGS); done

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

fuzz:
	@$(MAKE) --no-print-directory build PRESET=fuzz

clean:
	rm -rf build
