# make run    install what is missing, build, open the window
# make test   install what is missing, build with AddressSanitizer and UBSan, run every test
# make build  build the window (build/quorvel-creator) and the command line (build/quorvel)
# make bench  build and run the benchmarks

BUILD_DIR ?= build
TEST_DIR ?= build-asan
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build run test bench format clean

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

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@./scripts/install-deps bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS) --target quorvel-bench quorvel quorvel-bench-pictures
	./$(BENCH_DIR)/bench/quorvel-bench
	./bench/process/whole_process.sh $(CURDIR)/$(BENCH_DIR)/quorvel \
	  $(CURDIR)/$(BENCH_DIR)/bench/quorvel-bench-pictures $(CURDIR)/$(BENCH_DIR)/process

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR)
