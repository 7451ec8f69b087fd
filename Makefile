# Two entry points on a fresh Debian machine:
#   make run    build and show the report of examples/DEFAULT.FST
#   make test   build with sanitizers and run every test
# `make help` lists the others.
.PHONY: all help run test bench bench-runs release install uninstall deb clean setup \
        packages-run packages-test packages-bench packages-deb

PREFIX ?= /usr/local
DESTDIR ?=
JOBS := $(shell nproc 2>/dev/null || echo 2)
PROGRAM := build/release/app/festiva4

# Debian packages each target needs: building and running the program needs
# the first list only; the tests, the benchmarks and the package add theirs.
RUN_PACKAGES := cmake g++ make pkg-config libasound2-dev libutf8proc-dev libical-dev
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev libgmock-dev libvterm-dev \
                 man-db groff-base dpkg-dev file lintian faketime tmux
TEST_PACKAGES += clang libclang-rt-14-dev
BENCH_PACKAGES := $(RUN_PACKAGES) libbenchmark-dev
DEB_PACKAGES := $(RUN_PACKAGES) dpkg-dev file lintian

all: release
	@echo
	@echo "Built: $(PROGRAM)   (try: cd examples && ../$(PROGRAM) 0)"
	@$(MAKE) --no-print-directory help

help:
	@echo "make run         build and show this month's report of examples/DEFAULT.FST"
	@echo "make test        build with sanitizers and run every test"
	@echo "make bench       build and run the benchmarks"
	@echo "make bench-runs  time whole runs to the first page beside a plain fgets loop"
	@echo "make fuzz        build the fuzz targets (clang) and run each FUZZ_SECONDS (60)"
	@echo "make install     install into $(PREFIX) (PREFIX=..., DESTDIR=...)"
	@echo "make uninstall   remove what make install wrote there (same PREFIX, DESTDIR)"
	@echo "make deb         build the Debian package festiva4_*.deb"
	@echo "make clean       remove build/"

# Installs the missing packages of $(PACKAGES) as root, or prints the one
# command that would.
packages-run: PACKAGES = $(RUN_PACKAGES)
packages-test: PACKAGES = $(TEST_PACKAGES)
packages-bench: PACKAGES = $(BENCH_PACKAGES)
packages-deb: PACKAGES = $(DEB_PACKAGES)
packages-run packages-test packages-bench packages-deb:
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

setup: packages-test

release: packages-run
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DFESTIVA_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

run: release
	cd examples && ../$(PROGRAM)

test: packages-test
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DFESTIVA_SANITIZE=ON >/dev/null
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=3
	$(MAKE) --no-print-directory release
	@# The package as `make deb` builds it, from the hardened Release program
	@# (exit 77: checked, but not installed with dpkg for want of root).
	sh packaging/package_test.sh cpack build/release . ON lintian || [ $$? = 77 ]

bench: packages-bench
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFESTIVA_TESTS=OFF -DFESTIVA_BENCHMARKS=ON >/dev/null
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/festiva_bench

# Fuzz targets (fuzz/), built with clang, libFuzzer, ASan and UBSan in a
# build of their own; each runs FUZZ_SECONDS and any crash fails.
.PHONY: fuzz
FUZZ_SECONDS ?= 60
fuzz: packages-test
	cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFESTIVA_TESTS=OFF -DFESTIVA_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# The program (one file) in $(PREFIX)/bin, its man page, FESTIVA4.DOC and
# the examples under $(PREFIX)/share; DESTDIR, as usual, stages the whole tree elsewhere.
# Each install keeps its own manifest in $(MANIFESTS) (one per DESTDIR and
# PREFIX, never touched by `make deb`), which `make uninstall` reads back.
MANIFESTS := build/installs
install: release
	packaging/install.sh build/release "$(DESTDIR)" "$(PREFIX)" $(MANIFESTS)

uninstall:
	packaging/uninstall.sh "$(DESTDIR)" "$(PREFIX)" $(MANIFESTS)

deb: packages-deb
	@$(MAKE) --no-print-directory release
	cd build/release && cpack -G DEB >/dev/null
	@echo "Built: $$(ls build/release/festiva4_*.deb)"
	@echo "Install it with: apt install ./$$(ls build/release/festiva4_*.deb)"

# Whole runs of the Release program to its first page, beside a plain C
# fgets loop over the same 2,000,000-person file (bench/whole_run.sh).
bench-runs: release
	bench/whole_run.sh $(PROGRAM)

clean:
	rm -rf build
