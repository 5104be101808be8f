# `make run` and `make test` install what is missing, configure, build, and then
# open the app or run every test suite. `make package` builds the .deb and the RPM, and
# `make dev` runs the app against the front end's dev server.
.PHONY: all deps build run package rpm dev test test-debian13 lint asan tsan fuzz bench-build bench clean

# A Node.js that install-deps had to fetch (when the system one is too old).
export PATH := $(CURDIR)/build/node/bin:$(PATH)
# Test jobs: each end-to-end or integration test runs its own X server and web
# view, so use the cores there are, within reason.
JOBS ?= $(shell n=$$(nproc); echo $$(( n < 4 ? 4 : (n > 8 ? 8 : n) )))

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

run: build
	build/release/host/quorva-desktop

# ARCH=arm64 cross-builds for arm64 instead (build/arm64, its CMake preset),
# and `make test ARCH=arm64` runs its suites under qemu-user.
NATIVE_ARCH := $(shell dpkg --print-architecture)
ARCH ?= $(NATIVE_ARCH)

# packaging/pack is cpack with the umask and the time fixed, so that every
# build of one commit makes the same bytes (tests/package/check reproducible).
ifneq ($(ARCH),$(NATIVE_ARCH))
package:
	@scripts/install-deps --package --$(ARCH)
	cmake --preset $(ARCH)
	cmake --build --preset $(ARCH)
	packaging/pack --preset $(ARCH)
else
# The .deb and the RPM, from the release build:
# build/release/quorva-desktop_<version>_<arch>.deb and quorva-desktop-<version>-<release>.<arch>.rpm
package: build
	@scripts/install-deps --package
	packaging/pack --preset release
endif
rpm: package

# Vite's dev server with hot reload, and the host's development build loading it.
dev: deps
	cmake --preset dev
	cmake --build --preset dev
	scripts/dev build/dev/host/quorva-desktop

# The package checks run on the .deb, so it is built first.
ifneq ($(ARCH),$(NATIVE_ARCH))
test: package
	@scripts/install-deps --test --package --$(ARCH)
	ctest --preset $(ARCH) -j $(JOBS)
else
test: package
	@scripts/install-deps --test --package
	cmake --preset test
	cmake --build --preset test
	ctest --preset test -j $(JOBS)
endif

# The .deb installed into a clean Debian 13 root and started there; the
# answers are read by the greet check's library from the test build.
test-debian13: package
	@scripts/install-deps --test --package --debian13
	cmake --preset test
	cmake --build --preset test --target quorva_answer_log
	tests/package/debian13 build/release/quorva-desktop_*_$(NATIVE_ARCH).deb \
	  build/test/tests/package/greet/libquorva_answer_log.so

# The house style: clang-format, Prettier and ESLint (scripts/lint).
lint:
	@scripts/install-deps --lint
	scripts/lint

asan:
	@scripts/install-deps --test
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j $(JOBS)

# The platform-free suites (shell core, host, tools) under ThreadSanitizer.
tsan:
	@scripts/install-deps --test
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan -j $(JOBS)

# Every fuzz target at once, each for FUZZ_SECONDS, from the committed corpus.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run build/fuzz $(FUZZ_SECONDS)

# The release build for the figures, and the bench build, whose host and page
# write the start-up marks of the timeline. CI builds them without running
# them: the figures want a quiet machine, but the benchmarks must keep building.
bench-build:
	@scripts/install-deps --test --bench
	cmake --preset release
	cmake --build --preset release --target benchmarks
	cmake --preset bench
	cmake --build --preset bench --target quorva-desktop

bench: bench-build
	bench/run

clean:
	rm -rf build dist
