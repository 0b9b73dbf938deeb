# Two commands for a fresh Debian or Ubuntu machine: `make run` and `make test`.
# Both install what is missing, configure a Release build in build/ and build
# it: `make run` only the game and what it needs, `make test` everything.
# `make web` builds the web page into build-web/ (`make test` builds and tests it too).
# `make test` with CI=true in the environment also runs the sanitizer builds
# and short fuzz runs; see HACKING.md's test suite for the other targets.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev libgif-dev libboost-dev
# vde2 and iproute2: the network test that adds delay between two namespaces.
TEST_PACKAGES = libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xdotool openbox wmctrl x11-apps x11-utils python3 python3-numpy python3-pil libxtst6 faketime \
  desktop-file-utils appstream man-db lintian reuse vde2 iproute2 $(PACKAGE_PACKAGES)
# What CPack needs for the package's dependencies (dpkg-shlibdeps and file).
PACKAGE_PACKAGES = dpkg-dev file
SANITIZER_PACKAGES = clang libclang-rt-14-dev
WEB_PACKAGES = emscripten
BROWSER_TEST_PACKAGES = chromium
# node and npm come from Debian only where they are missing: another install
# of them (with npm of its own) is left alone, which Debian's would conflict with.
NODE_PACKAGES = $(shell command -v node >/dev/null && command -v npm >/dev/null || echo nodejs npm)
WEB_BUILD = build-web
# Debian's emscripten runs its tools with Debian's node modules and Python.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3

# The web page's figures; the match clock after ten minutes of wall time is
# among them unless WEB_FIGURES is set empty.
WEB_FIGURES ?= --clock

# How long `make fuzz` runs each fuzz target, and how many runs `make soak` makes.
FUZZ_SECONDS ?= 600
SOAK_RUNS ?= 10000

# The tests where another thread meets the game's: the window's copy of the
# screen, the key queue, the window's event wait and stepped host, the sound
# queue and its device, the network server and its client, the window's connection to its room, the window following a room, the window's background writes, and the script tests of the window program.
THREADED_TEST_FILES = /(support|background_writes_test|real_host_test|event_wait_test|stepped_window_host_test|window_runner_test|sound_device_test|host_faults_test|network_server_test|network_session_test|network_window_host_test)\.cpp$$
# Under AddressSanitizer one batch of the soak is enough; the rest repeat it.
ASAN_SKIPPED = ^Seeds/SoakBatch\..*/[1-9]$$

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CTEST = ctest --no-tests=error --output-on-failure -j $(JOBS)
CONFIGURE_ASAN = CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DTURFWICK_BENCH=OFF \
  -DTURFWICK_SANITIZE=address,undefined -DTURFWICK_FUZZ=ON

.PHONY: run test build web bench pictures package deps test-deps package-deps web-deps browser-test-deps sanitizer-deps \
  test-sanitizers test-asan test-tsan fuzz soak clean

# A build/ that `make test` configured keeps its tests, but `make run` builds
# none of them; a fresh one is configured without them.
GAME_ONLY = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DTURFWICK_TESTS=OFF -DTURFWICK_BENCH=OFF)

run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(GAME_ONLY)
	cmake --build $(BUILD) -j $(JOBS) --target turfwick
	$(BUILD)/turfwick

test: browser-test-deps build web
	cmake -S . -B $(BUILD) -DTURFWICK_WEB_PAGE=$(CURDIR)/$(WEB_BUILD)
	cd $(BUILD) && $(CTEST)
	@if [ "$$CI" = true ]; then $(MAKE) --no-print-directory test-sanitizers; fi

bench: browser-test-deps build web
	cmake --build $(BUILD) --target bench
	sh tests/scripts/debian-python bench/network_figures.py $(BUILD)/turfwick $(BUILD)/turfwick-floor docs/BENCHMARKS.md
	node bench/web_figures.mjs $(WEB_BUILD) $(BUILD)/turfwick-headless docs/BENCHMARKS.md $(WEB_FIGURES)

# Everything: the programs, the tests, the benchmarks and the soak.
build: deps test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTURFWICK_TESTS=ON -DTURFWICK_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

# The game as a web page: build-web/index.html and the script it loads, with
# its manifest, service worker and the icons the native build draws.
web: web-deps deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(GAME_ONLY)
	cmake --build $(BUILD) -j $(JOBS) --target icons
	$(EMSCRIPTEN_ENV) emcmake cmake -S platform/web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DTURFWICK_ICONS=$(CURDIR)/$(BUILD)/packaging/hicolor
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

test-sanitizers: test-asan test-tsan

# AddressSanitizer and UndefinedBehaviorSanitizer on the whole suite, built
# with clang, which also builds the fuzz targets (their short runs are tests).
test-asan: deps test-deps sanitizer-deps
	$(CONFIGURE_ASAN)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(CTEST) -E '$(ASAN_SKIPPED)'

# ThreadSanitizer on the threaded tests (only they are built).
test-tsan: deps test-deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DTURFWICK_BENCH=OFF -DTURFWICK_SANITIZE=thread \
	  -DTURFWICK_TEST_FILES='$(THREADED_TEST_FILES)'
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && $(CTEST)

# Each fuzz target for FUZZ_SECONDS; findings land in build-asan/fuzz/NAME/findings.
fuzz: deps test-deps sanitizer-deps
	$(CONFIGURE_ASAN)
	cmake --build build-asan -j $(JOBS) --target fuzz_music fuzz_script fuzz_drawing fuzz_net
	cd build-asan && FUZZ_SECONDS=$(FUZZ_SECONDS) $(CTEST) -R '^fuzz\.' --timeout $$(($(FUZZ_SECONDS) + 300))

soak: build
	$(BUILD)/turfwick-soak --runs $(SOAK_RUNS) --jobs $(JOBS)

# The README's pictures, made again from their scripts in docs/pictures.
pictures: build
	sh docs/pictures/make.sh $(BUILD)/turfwick-headless

# The Debian package, in build-package/: only the programs, built with the
# flags Debian builds its own packages with, every hardening on.
BUILD_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps package-deps
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DTURFWICK_TESTS=OFF -DTURFWICK_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$($(BUILD_FLAGS) CPPFLAGS) $$($(BUILD_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILD_FLAGS) LDFLAGS)"
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

# Installs the packages of a list that are missing, through sudo unless root.
define install
@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
if [ -n "$$missing" ]; then \
  echo "Installing:" $$missing; \
  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
fi
endef

deps:
	$(call install,$(PACKAGES))

test-deps:
	$(call install,$(TEST_PACKAGES))

package-deps:
	$(call install,$(PACKAGE_PACKAGES))

sanitizer-deps:
	$(call install,$(SANITIZER_PACKAGES))

web-deps:
	$(call install,$(WEB_PACKAGES) $(NODE_PACKAGES))

# Chromium, and the browser driver at the versions of its lock file.
browser-test-deps: web-deps tests/web/node_modules/.package-lock.json
	$(call install,$(BROWSER_TEST_PACKAGES))

tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	cd tests/web && npm ci

clean:
	rm -rf $(BUILD) build-asan build-tsan build-package $(WEB_BUILD) tests/web/node_modules
