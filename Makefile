# Front door. `make play` and `make test` set up a fresh Debian machine themselves.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: deps build play test bench install clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/glacimel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	$(BUILD)/bench/glacimel_bench $(BENCH_ARGS)

# PREFIX=/usr/local by default; DESTDIR stages the files for packaging.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
