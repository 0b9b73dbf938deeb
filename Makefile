# Two commands for a fresh Debian or Ubuntu machine: `make run` and `make test`.
# Both install what is missing, configure a Release build in build/ and build it.
# `make test` with CI=true in the environment also runs the sanitizer builds
# and short fuzz runs; see the README's testing section for the other targets.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
TEST_PACKAGES = xvfb xdotool x11-apps python3 python3-numpy python3-pil libxtst6 faketime
SANITIZER_PACKAGES = clang libclang-rt-14-dev

# How long `make fuzz` runs each fuzz target, and how many runs `make soak` makes.
FUZZ_SECONDS ?= 600
SOAK_RUNS ?= 10000

# The tests where another thread meets the game's: the window's copy of the
# screen, the key queue, the sound queue and its device, and the script tests
# of the window program.
THREADED_TEST_FILES = /(support|real_host_test|window_runner_test|sound_device_test|host_faults_test)\.cpp$$
# Under AddressSanitizer one batch of the soak is enough; the rest repeat it.
ASAN_SKIPPED = ^Seeds/SoakBatch\..*/[1-9]$$

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CTEST = ctest --no-tests=error --output-on-failure -j $(JOBS)
CONFIGURE_ASAN = CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DTURFWICK_BENCH=OFF \
  -DTURFWICK_SANITIZE=address,undefined -DTURFWICK_FUZZ=ON

.PHONY: run test build bench deps test-deps sanitizer-deps test-sanitizers test-asan test-tsan fuzz soak clean

run: build
	./$(BUILD)/turfwick

test: test-deps build
	cd $(BUILD) && $(CTEST)
	@if [ "$$CI" = true ]; then $(MAKE) --no-print-directory test-sanitizers; fi

bench: test-deps build
	cmake --build $(BUILD) --target bench

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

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
fuzz: deps sanitizer-deps
	$(CONFIGURE_ASAN)
	cmake --build build-asan -j $(JOBS) --target fuzz_music fuzz_script fuzz_drawing
	cd build-asan && FUZZ_SECONDS=$(FUZZ_SECONDS) $(CTEST) -R '^fuzz\.' --timeout $$(($(FUZZ_SECONDS) + 300))

soak: build
	./$(BUILD)/turfwick-soak --runs $(SOAK_RUNS) --jobs $(JOBS)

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

sanitizer-deps:
	$(call install,$(SANITIZER_PACKAGES))

clean:
	rm -rf $(BUILD) build-asan build-tsan
