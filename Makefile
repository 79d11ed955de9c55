# The two commands a newcomer needs:
#   make test   installs what is missing, builds, runs the whole suite
#               (plain, then under ASan+UBSan, then the fuzz targets, then
#               the package in a fresh Debian root)
#   make run    installs what is missing, builds, starts Quendle
# and, for measurements, make bench; make package builds the Debian package.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
PACKAGE_BUILD ?= build-package
JOBS       ?= $(shell nproc)
# make run serves the sample update folder here, so the build the tests and
# make run share is configured against it.
UPDATE_PORT ?= 8932
# ... and signed with a throw-away Ed25519 key made once in that build folder:
# the build takes its public half as its update key and signs the sample
# update folder with it, so the demo's update is a signed one.
DEMO_KEY   := $(BUILD)/demo-update-key.pem
CMAKE_GEN  := -G Ninja
# The tree builds without a warning; the builds these commands make keep it so.
WERROR     := -DQUENDLE_WERROR=ON
SAN_ENV    := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
              UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps test-deps build test test-plain test-asan test-fuzz test-tsan bench run package package-check clean

all: build

deps:
	@scripts/install-deps.sh

# The tests also use a real input method.
test-deps:
	@scripts/install-deps.sh test

build: deps $(DEMO_KEY)
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUENDLE_UPDATE_URL=http://127.0.0.1:$(UPDATE_PORT)/ \
	  -DQUENDLE_UPDATE_KEY=$$(scripts/public-key.sh $(DEMO_KEY)) \
	  -DQUENDLE_UPDATE_SIGNING_KEY=$(abspath $(DEMO_KEY)) $(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

# Private to this build folder; never published, never packaged.
$(DEMO_KEY): | deps
	mkdir -p $(BUILD)
	openssl genpkey -algorithm ed25519 -out $@.tmp
	chmod 600 $@.tmp
	mv $@.tmp $@

test: test-plain test-asan test-fuzz package-check

# The tests labelled long repeat a check many times over (ctest -L long runs
# them); the suite make test runs leaves them out.
SKIP_LONG  := -LE long

test-plain: test-deps build
	ctest --no-tests=error --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(SKIP_LONG)

test-asan: test-deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DQUENDLE_SANITIZE=ON -DQUENDLE_BENCH=OFF $(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SAN_ENV) ctest --no-tests=error --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) $(SKIP_LONG)

test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE_FUZZ=ON $(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	ctest --no-tests=error --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS)

# ThreadSanitizer, with clang, over the groups that run threads: the card
# data (the search copy's workers), the update (the transfer thread) and the
# windows (Qt's painting threads). tests/tsan/qt.supp leaves out what code
# inside Qt's own libraries does, which TSan cannot follow in a Qt not built
# for it; any report about the program's code fails the run.
TSAN_ENV := TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan/qt.supp:halt_on_error=1:second_deadlock_stack=1

test-tsan: test-deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDLE_TSAN=ON $(WERROR)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	$(TSAN_ENV) ctest --no-tests=error --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) \
	  -L 'carddata|update|window'

run: build
	scripts/run-demo.sh $(BUILD) $(UPDATE_PORT)

# The search on 8 cores and again on 2, the whole process beside GNU grep
# (under a Shift-JIS locale made here when the system lacks it), the window,
# the keystrokes once more with the process held to two cores, and last the
# keystroke on a real X server (Xvfb).
# Each benchmark prints the cores its figures were taken on.
CORES_8 := 0-$(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$((n - 1)))
SEARCH_2CORES := '^(Floor|SearchCards|FirstSearch[A-Za-z]*)/(100000|1000000)(/|$$)'

bench: build
	taskset -c $(CORES_8) $(BUILD)/bench/search_bench
	taskset -c 0,1 $(BUILD)/bench/search_bench --skip-memory --benchmark_filter=$(SEARCH_2CORES)
	bench/peer_locale.sh
	taskset -c $(CORES_8) $(BUILD)/bench/process_bench $(BUILD)/bench/search_probe
	$(BUILD)/bench/window_bench
	$(BUILD)/bench/card_text_bench
	$(BUILD)/bench/settings_bench
	bench/accessibility_bench.sh $(BUILD)
	taskset -c 0,1 $(BUILD)/bench/window_bench \
	  --benchmark_filter='KeystrokeAndSearch/(100000|1000000)|FirstKeystroke|AfterStartUp'
	taskset -c $(CORES_8) bench/x_keystroke_bench.sh $(BUILD)

# A release build of its own, never against the local test server or the
# throw-away key of the builds above: without UPDATE_URL it has no online
# update at all; UPDATE_URL=http://host/quendle/ names a real server and
# UPDATE_KEY= the publisher's key (the base64 qnd_publish --public-key
# prints). Both are always passed, so that earlier values do not linger in
# the cache.
package: deps
	cmake -S . -B $(PACKAGE_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DQUENDLE_TESTS=OFF -DQUENDLE_BENCH=OFF -DQUENDLE_UPDATE_URL=$(UPDATE_URL) \
	  -DQUENDLE_UPDATE_KEY=$(UPDATE_KEY)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target package

# The package a user installs: lint-clean, and in a fresh minimal Debian 12
# root it installs with apt, shows Japanese, finds a card and says nothing at
# start, once with IPA P Gothic and once with Noto Sans CJK and VL Gothic
# (a few minutes, most of it fetching the roots' packages).
package-check: package test-deps
	deb=$$(ls -t $(PACKAGE_BUILD)/quendle_*.deb | head -1) && \
	  lintian --info --display-info --fail-on error,warning "$$deb" && \
	  tests/install/fresh_root_check.sh "$$deb" $(PACKAGE_BUILD)/artefacts

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD) $(PACKAGE_BUILD)
