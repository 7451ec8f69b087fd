# Two entry points on a fresh Debian machine:
#   make run    build and show the report of examples/DEFAULT.FST
#   make test   build with sanitizers and run every test
.PHONY: run test bench setup release clean

PACKAGES := cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libasound2-dev
PACKAGES += clang libclang-rt-14-dev
JOBS := $(shell nproc 2>/dev/null || echo 2)

setup:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

release: setup
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFESTIVA_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

run: release
	cd examples && ../build/release/app/festiva4

test: setup
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DFESTIVA_SANITIZE=ON >/dev/null
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=3

bench: setup
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFESTIVA_TESTS=OFF -DFESTIVA_BENCHMARKS=ON >/dev/null
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/festiva_bench

# Fuzz targets (fuzz/), built with clang, libFuzzer, ASan and UBSan in a
# build of their own; each runs FUZZ_SECONDS and any crash fails.
.PHONY: fuzz
FUZZ_SECONDS ?= 60
fuzz: setup
	cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFESTIVA_TESTS=OFF -DFESTIVA_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
