# Lentora: the two commands are `make run` and `make test`; both install what is missing first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD ?= build
FUZZ_SECONDS ?= 20

# Debian packages the project builds, runs and tests with.
PACKAGES := qt6-base-dev libgl-dev libgif-dev libjpeg62-turbo-dev googletest libbenchmark-dev cmake \
  ninja-build g++ clang libclang-rt-14-dev libtiff-tools gifsicle imagemagick libjpeg-turbo-progs \
  xvfb xauth xdotool openbox fonts-dejavu-core fonts-wqy-microhei time e2fsprogs

.PHONY: deps build build-asan build-fuzz test test-core test-asan fuzz fuzz-smoke run bench clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	  | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  SUDO=$$( [ $$(id -u) -eq 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@bash tests/tools/install_node_tools.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The core and the window tests under AddressSanitizer and UndefinedBehaviorSanitizer. The options
# are given on every run, so an older tree made without the window tests gains them.
build-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLENTORA_SANITIZE=ON \
	  -DLENTORA_APP=ON -DLENTORA_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1 >/dev/null
	cmake --build build-asan -j $(JOBS) --target core_tests app_tests

build-fuzz: deps
	[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENTORA_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

test: build build-asan build-fuzz
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory fuzz-smoke FUZZ_SECONDS=$(FUZZ_SECONDS)

# Leaks are checked in both.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
test-asan: build-asan
	$(SANITIZER_ENV) build-asan/core_tests --gtest_brief=1
	$(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen build-asan/app_tests -silent

# Runs every fuzz target for FUZZ_SECONDS on a copy of its seed corpus; a crash fails the run.
fuzz-smoke:
	@bash fuzz/run_all.sh build-fuzz $(FUZZ_SECONDS)

fuzz: build-fuzz
	@bash fuzz/run_all.sh build-fuzz $${FUZZ_SECONDS:-300}

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then $(BUILD)/lentora; \
	else xvfb-run -a -s "-screen 0 1600x1000x24" $(BUILD)/lentora; fi

clean:
	rm -rf build build-asan build-fuzz
