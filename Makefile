# Set-up, build, run and test on Debian 12. Every target installs missing packages first.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)
# Warnings are errors where the project's checks run (every test target, CI); `make run` and
# the other targets build with warnings alone, so that a newer compiler never stops them.
WERROR ?= OFF
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_WERROR=$(WERROR)

.PHONY: deps configure build build-window run test test-plain test-style test-asan test-tsan bench screenshot install package format clean

test test-plain test-style test-asan test-tsan fuzz test-fuzz: WERROR := ON

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B build $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build build -j $(JOBS)

# The window and the libraries it links, without the test suites and the commands.
build-window: configure
	cmake --build build -j $(JOBS) --target kelvora

run: build-window
	@scripts/run-window.sh build/app/kelvora

test: test-plain test-style test-asan test-tsan
	@echo "All test suites passed."

test-plain: build
	cd build && ctest --timeout 900 --output-on-failure -j $(JOBS)

# The naming rule of the README (clang-tidy on the build's compile_commands.json) and the
# formatting of every C++ file (clang-format).
test-style: build
	scripts/check-format.sh
	scripts/check-naming.sh build

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite; any report fails.
test-asan: deps
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DKELVORA_SANITIZE="address;undefined" >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:strict_string_checks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --timeout 900 --output-on-failure -j $(JOBS)

# ThreadSanitizer over the threaded tests of the core and the window's run controller (its
# worker, served by Qt's event loop, without widgets); any report fails.
test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_FLAGS) -DKELVORA_SANITIZE=thread >/dev/null
	cmake --build build-tsan -j $(JOBS) --target kelvora_thread_tests kelvora_cli_thread_tests \
	  kelvora_run_controller_test
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --timeout 900 --output-on-failure -L thread -j $(JOBS)

# The readers' libFuzzer targets, built with clang under ASan and UBSan in build-fuzz/.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DKELVORA_FUZZ=ON -DKELVORA_WINDOW=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target kelvora_fuzzers

# Each fuzz target for ten seconds on its committed corpus, enough to replay it and explore
# around it; a crash or a timeout fails. Longer runs: scripts/run-fuzz.sh with more seconds.
test-fuzz: fuzz
	scripts/run-fuzz.sh build-fuzz/tests/fuzz tests/fuzz/corpus 10
test: test-fuzz

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b; done

screenshot: build-window
	QT_QPA_PLATFORM=offscreen build/app/kelvora --screenshot docs/kelvora.png

# The programs, manual pages, menu entry, icons and metainfo under PREFIX (DESTDIR honoured).
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# The Debian package build/kelvora_<version>_<arch>.deb, its dependencies from dpkg-shlibdeps.
package: build
	cmake --build build --target package

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz
