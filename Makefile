# Front door. `make play` and `make test` set up a fresh Debian machine themselves.
BUILD ?= build
JOBS  ?= $(shell nproc)
FUZZ_BUILD   ?= build-fuzz
SAN_BUILD    ?= build-san
FUZZ_SECONDS ?= 60
WEB_BUILD    ?= build-web
# make test's own fuzz pass: short and with a fixed seed, so a local run never passes or
# fails by chance. CI (.ci/run) gives each target a minute and a fresh seed.
FUZZ_TEST_SECONDS ?= 5
FUZZ_TEST_SEED ?= 1

.PHONY: web web-smoke web-measure deps build play test screens sanitize kill-soak soak sanitize-soak bench startup-bench perf-report soak-physics fuzz fuzz-build install clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/glacimel

# Last, the web build in a browser: it installs its own tools and libraries on first use.
test: build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@FUZZ_SEED=$(FUZZ_TEST_SEED) scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)
	@$(MAKE) --no-print-directory web-smoke

# The WebAssembly build in build-web/: a static page (serve the folder) that plays in a
# phone's browser. scripts/install-web-deps brings emscripten and builds its libraries once.
web: deps
	@scripts/install-web-deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DGLACIMEL_WEB_DEPS="$$(scripts/install-web-deps --prefix)" >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# The web build in headless Chromium: the bot plays two levels, progress survives a reload
# (it needs the native build's test programs for the shader check).
web-smoke: web build
	@scripts/web-smoke $(BUILD) $(WEB_BUILD)

# docs/screens/web_*.png and the web build's start-up and frame figures against a probe page.
web-measure: web
	@node scripts/web/measure.js $(WEB_BUILD) docs/screens

# Contact sheets of every screen and stage at four window sizes into docs/screens/
# (scripts/contact-sheet; SIZES="540x960 ..." for fewer). Slow: not part of make test.
SIZES ?= 540x960 720x1280 1080x1920 1280x800
screens: build
	scripts/contact-sheet --build $(BUILD) --out docs/screens --sizes "$(SIZES)"

# libFuzzer targets (fuzz/), built with clang in their own build directory.
fuzz-build: deps
	@cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# AddressSanitizer + UBSan build in build-san/: the suite and a 50-level autoplay per --ads mode.
sanitize: deps
	@scripts/sanitize $(SAN_BUILD)

# A long run of the kill-and-restart test (make test runs 100 kills).
kill-soak: build
	cd $(BUILD) && GLACIMEL_KILL_ROUNDS=$${ROUNDS:-1000} ./tests/test_scenario --gtest_filter='KillRestart.*'

bench: build
	$(BUILD)/bench/glacimel_bench $(BENCH_ARGS)

# Start-up times against a bare SDL + OpenGL program, measured in the same run.
startup-bench: build
	$(BUILD)/bench/glacimel_startup_bench $(BUILD)/bench/glacimel_bare_window $(BUILD)/glacimel $(ROUNDS)

# 10,000 candies through the candy stage into every bottle, headless (a few minutes).
soak-physics: build
	GLACIMEL_SOAK_CANDIES=10000 $(BUILD)/tests/test_game --gtest_filter='PhysicsSoak.*'

# 300 levels headless in each ads mode, with the long-play invariants checked after each.
soak: build
	scripts/soak --binary $(BUILD)/glacimel --ads instant
	scripts/soak --binary $(BUILD)/glacimel --ads none

# The same soak on the AddressSanitizer + UBSan build (build-san/): any finding or leak
# fails the run.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0 \
          LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitize.supp:print_suppressions=0 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize-soak: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLACIMEL_SANITIZE=ON >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS) --target glacimel
	$(SAN_ENV) scripts/soak --binary $(SAN_BUILD)/glacimel --ads instant
	$(SAN_ENV) scripts/soak --binary $(SAN_BUILD)/glacimel --ads none

# Frame, start-up, memory and CPU figures as ratios to same-run baselines, all cores and
# two, into docs/PERFORMANCE.md.
perf-report: build
	scripts/perf-report $(BUILD) docs/PERFORMANCE.md

# PREFIX=/usr/local by default; DESTDIR stages the files for packaging.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(SAN_BUILD) $(WEB_BUILD)
