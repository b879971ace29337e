# Short commands over CMake + Ninja. The build lives in build/, the programs in build/bin/.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO := $(BUILD)/bin/demo.nes

.PHONY: all deps configure build test run bench clean

all: build

deps:
	scripts/install-deps.sh

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The desktop program on the demo image; the headless runner when there is no display.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/orvandine $(DEMO); \
	else \
	  $(BUILD)/bin/orvandine-run --frames 300 --screenshot demo.png $(DEMO) && echo "wrote demo.png"; \
	fi

bench: build
	$(BUILD)/bin/orvandine-bench

clean:
	rm -rf $(BUILD)
