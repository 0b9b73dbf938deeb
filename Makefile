# Two commands for a fresh Debian or Ubuntu machine: `make run` and `make test`.
# Both install what is missing, configure a Release build in build/ and build it.

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = g++ cmake make pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
TEST_PACKAGES = xvfb xdotool x11-apps python3 python3-numpy python3-pil libxtst6

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test build bench deps test-deps clean

run: build
	./$(BUILD)/turfwick

test: test-deps build
	cd $(BUILD) && ctest --no-tests=error --output-on-failure -j $(JOBS)

bench: test-deps build
	cmake --build $(BUILD) --target bench

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

test-deps:
	@missing=$$(for p in $(TEST_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

clean:
	rm -rf $(BUILD)
