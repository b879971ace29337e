# Short commands over CMake + Ninja. The build lives in build/, the programs in build/bin/.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO := $(BUILD)/bin/demo.nes

# The checks CI runs besides `make test`: the whole suite built with clang
# under AddressSanitizer and UBSan (any finding stops the test that met it),
# and every fuzz target for FUZZ_SECONDS from its seeds in fuzz/corpus/.
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))
CLANG := CC=clang CXX=clang++
SANITIZER_OPTIONS := ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps configure build test run bench clean sanitize-test fuzz ci-checks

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

sanitize-test:
	@test -f $(SANITIZE_BUILD)/build.ninja || $(CLANG) cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANDINE_SANITIZE=ON -DORVANDINE_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZER_OPTIONS) ctest --output-on-failure -j $(JOBS)

fuzz:
	@test -f $(FUZZ_BUILD)/build.ninja || $(CLANG) cmake -S . -B $(FUZZ_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANDINE_FUZZ=ON -DORVANDINE_SANITIZE=ON \
	  -DORVANDINE_TESTS=OFF -DORVANDINE_BENCH=OFF -DORVANDINE_DESKTOP=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

ci-checks: sanitize-test fuzz

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
