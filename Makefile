# Front door. Every target installs missing Debian packages first (scripts/install-deps).
# Standard output belongs to the program a target runs (make sim ARGS="level 1 --json" | ...):
# everything the build itself says goes to standard error.
PRESET ?= release
WERROR ?= OFF
ARGS ?=
BIN := build/$(PRESET)/bin
JOBS ?= $(shell nproc)

.PHONY: deps configure build test play sim bench asan-test fuzz clean web web-serve web-test package package-test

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

PACKAGE_SHOTS ?= build/package-shots

# The browser build (emscripten; not needed by anything above): the native build renders the font
# atlas the page ships (build/release/font-atlas/) and lumo-assets draws its icons, then emcmake
# builds build/web/ (index.html, .js, .wasm, .data, the manifest, the icons and sw.js, the worker
# that keeps them offline).
WEB_PORT ?= 8080
web:
	@LUMO_WEB=1 scripts/install-deps >&2
	@$(MAKE) --no-print-directory configure PRESET=release WERROR=$(WERROR) >&2
	@cmake --build --preset release -j $(JOBS) --target lumo_font_atlas lumo-assets lumo_recommended_power >&2
	@NODE_PATH=/usr/share/nodejs cmake --preset web -DLUMO_WERROR=$(WERROR) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS) >&2
	@ls -l build/web >&2

# Serves the page on this machine only; WEB_BIND=0.0.0.0 serves it to phones on the same network
# (open http://<this machine>:$(WEB_PORT)/ there).
WEB_BIND ?= 127.0.0.1
web-serve: web
	@echo "serving build/web on http://$(WEB_BIND):$(WEB_PORT)/ (Ctrl-C stops)" >&2
	@python3 -m http.server $(WEB_PORT) --bind $(WEB_BIND) --directory build/web

# Headless Chromium plays the page by touch and checks the save survives a reload, that the
# browser would install it, that it plays offline from its worker, that a new version is offered
# on the home screen and taken with the save intact, and the screen wake lock; screenshots, the
# icon sheet and the download sizes go to WEB_SHOTS. Then the simulator built for the browser
# plays the golden replays under node.
WEB_SHOTS ?= build/web-shots
web-test: web
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error >&2
	@node tests/web/web-test.mjs build/web $(WEB_SHOTS)
	@tests/web/replay-check build/web-build/bin/lumo-sim.js >&2

# The desktop package: build/release/package/lumoveldrix_<version>_<arch>.deb (CPack), checked by
# lintian; package-test unpacks it into a scratch root and runs the installed game from there.
package: build
	@LUMO_PACKAGE=1 scripts/install-deps >&2
	@rm -rf build/$(PRESET)/package && cd build/$(PRESET) && cpack -G DEB >&2
	@lintian --tag-display-limit 0 build/$(PRESET)/package/*.deb >&2 || { echo "lintian found errors" >&2; exit 1; }

package-test: package
	@tests/package/deb-test build/$(PRESET)/package/*.deb $(PACKAGE_SHOTS)

clean:
	rm -rf build
