# make run    install what is missing, build, open the window
# make test   install what is missing, build with AddressSanitizer and UBSan, run every test
# make build  build the window (build/quorvel-creator) and the command line (build/quorvel)
# make bench  build and run the benchmarks
# make fuzz   build the picture fuzz target with clang and run it for FUZZ_SECONDS (default 60);
#             FUZZ_TARGET=loader fuzzes the loader alone, many times faster
# make windows       cross-build the command line for Windows: build-windows/quorvel.exe and
#                    build-windows/quorvel-windows-x86_64.zip
# make test-windows  run the core's unit tests and quorvel.exe under Wine, the program's files
#                    compared with the Linux build's (tests/windows/cases.txt)
# make windows-window       also the window for Windows, with Qt built from Debian's source (long
#                           the first time, cached after): build-windows-window/quorvel-creator.exe
#                           and build-windows-window/quorvel-windows-x86_64.zip
# make test-windows-window  run the window's tests under Wine, then the window itself on a
#                           virtual display, its views compared with the Linux window's

BUILD_DIR ?= build
TEST_DIR ?= build-asan
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGET ?= bitmap
# Every run writes the input and the conversion's files: a memory file system where there is one.
FUZZ_TMPDIR ?= $(if $(wildcard /dev/shm),/dev/shm,/tmp)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WINDOWS_DIR ?= build-windows
WINDOWS_WINDOW_DIR ?= build-windows-window
# The libraries built for Windows, kept between runs and between clones.
WINDOWS_CACHE ?= $(HOME)/.cache/quorvel-windows
# Compiled files are kept there too (ccache): a fresh clone, as CI's, recompiles only what changed.
WINDOWS_CCACHE = CCACHE_DIR=$(WINDOWS_CACHE)/ccache CCACHE_BASEDIR=$(CURDIR)

.PHONY: deps build run test test-build bench fuzz windows windows-tree test-windows \
  windows-window windows-window-tree test-windows-window format clean

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: opening the window on a virtual one (xvfb-run)."; \
	  xvfb-run -a ./$(BUILD_DIR)/quorvel-creator; \
	else \
	  ./$(BUILD_DIR)/quorvel-creator; \
	fi

test: test-build
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-build: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_TESTS=ON

# The Windows tree: the libraries and the command line without Qt, with the unit tests.
windows-tree: deps
	@./scripts/install-deps windows
	prefix=$$(./scripts/windows-libraries $(WINDOWS_CACHE) | tail -n 1) && \
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/windows-x86_64.cmake \
	  -DQUORVEL_WINDOWS_PREFIX="$$prefix" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WINDOW=OFF \
	  -DQUORVEL_TESTS=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

windows: windows-tree
	$(WINDOWS_CCACHE) cmake --build $(WINDOWS_DIR) -j $(JOBS) --target quorvel-windows-zip

# Compared with the command line of the sanitizer build, which make test builds anyway.
test-windows: windows test-build
	$(WINDOWS_CCACHE) cmake --build $(WINDOWS_DIR) -j $(JOBS) --target quorvel_unit_tests
	cmake --build $(TEST_DIR) -j $(JOBS) --target quorvel make-samples quorvel_windows_pictures
	WINEPREFIX=$(WINDOWS_CACHE)/wine ./scripts/windows-test $(WINDOWS_DIR) $(TEST_DIR)

# The window for Windows: a tree of its own, as Qt's first build takes long (scripts/windows-qt).
windows-window-tree: deps
	@./scripts/install-deps windows
	libraries=$$(./scripts/windows-libraries $(WINDOWS_CACHE) | tail -n 1) && \
	qt=$$(JOBS=$(JOBS) ./scripts/windows-qt $(WINDOWS_CACHE) "$$libraries" | tail -n 1) && \
	cmake -S . -B $(WINDOWS_WINDOW_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/windows-x86_64.cmake \
	  -DQUORVEL_WINDOWS_PREFIX="$$libraries" -DQUORVEL_WINDOWS_QT="$$qt" -DCMAKE_BUILD_TYPE=Release \
	  -DQUORVEL_WINDOW=ON -DQUORVEL_TESTS=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache \
	  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

windows-window: windows-window-tree
	$(WINDOWS_CCACHE) cmake --build $(WINDOWS_WINDOW_DIR) -j $(JOBS) --target quorvel-windows-zip

# The Linux window of the sanitizer build is the one the Windows window is compared with.
test-windows-window: windows-window test-build
	$(WINDOWS_CCACHE) cmake --build $(WINDOWS_WINDOW_DIR) -j $(JOBS) --target quorvel_unit_tests
	cmake --build $(TEST_DIR) -j $(JOBS) --target quorvel-creator make-samples quorvel_compare_window
	WINEPREFIX=$(WINDOWS_CACHE)/wine-window ./scripts/windows-window-test $(WINDOWS_WINDOW_DIR) $(TEST_DIR)

bench: deps
	@./scripts/install-deps bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS) --target quorvel-bench quorvel quorvel-bench-pictures \
	  quorvel-bench-fit quorvel-bench-hostile
	./$(BENCH_DIR)/bench/quorvel-bench
	./$(BENCH_DIR)/bench/quorvel-bench-hostile $(CURDIR)/$(BENCH_DIR)/quorvel $(CURDIR)/$(BENCH_DIR)/hostile
	./bench/process/whole_process.sh $(CURDIR)/$(BENCH_DIR)/quorvel \
	  $(CURDIR)/$(BENCH_DIR)/bench/quorvel-bench-pictures $(CURDIR)/$(BENCH_DIR)/process
	./$(BENCH_DIR)/bench/quorvel-bench-fit tests/pictures $(CURDIR)/$(BENCH_DIR)/fit
	./bench/fit/fit_process.sh $(CURDIR)/$(BENCH_DIR)/quorvel $(CURDIR)/tests/pictures \
	  $(CURDIR)/$(BENCH_DIR)/fit
	cmake --build $(BENCH_DIR) -j $(JOBS) --target quorvel-bench-players quorvel-bench-players-time
	mkdir -p $(BENCH_DIR)/players
	./$(BENCH_DIR)/bench/quorvel-bench-players -o $(BENCH_DIR)/players tests/pictures/*.png
	./$(BENCH_DIR)/bench/quorvel-bench-players-time $(CURDIR)/$(BENCH_DIR)/quorvel $(BENCH_DIR)/players

# Inputs that find a fault land in $(FUZZ_DIR)/findings; the growing corpus stays in
# $(FUZZ_DIR)/corpus between runs. A finding, once fixed, goes into fuzz/regressions.
fuzz:
	@./scripts/install-deps clang libclang-rt-dev
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target quorvel_$(FUZZ_TARGET)_fuzzer quorvel_fuzz_seeds
	./$(FUZZ_DIR)/fuzz/quorvel_fuzz_seeds $(FUZZ_DIR)/seeds
	mkdir -p $(FUZZ_DIR)/corpus $(FUZZ_DIR)/findings
	TMPDIR=$(FUZZ_TMPDIR) ASAN_OPTIONS=detect_leaks=0 ./$(FUZZ_DIR)/quorvel_$(FUZZ_TARGET)_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	  -max_len=65536 -timeout=30 -artifact_prefix=$(FUZZ_DIR)/findings/ \
	  $(FUZZ_DIR)/corpus $(FUZZ_DIR)/seeds fuzz/regressions

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) $(WINDOWS_WINDOW_DIR)
