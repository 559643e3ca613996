# Two commands for a newcomer: `make run` and `make test`.
BUILD      ?= build
BUILD_SAN  ?= build-san
JOBS       ?= $(shell nproc)
DEB_PACKAGES = build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev \
  libpango1.0-dev libcairo2-dev libpng-dev libfontconfig-dev libpugixml-dev nlohmann-json3-dev \
  libgtest-dev libgmock-dev libbenchmark-dev openjdk-17-jdk-headless fonts-dejavu-core \
  fonts-noto-core fonts-liberation2 clang-format python3 xvfb libx11-dev

.PHONY: deps build build-san run test test-fast test-san monkey bench clean format format-check

deps:
	@missing=""; for p in $(DEB_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD_SAN)/CMakeCache.txt:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DCAREER_SANITIZE=ON -DCAREER_BENCH=OFF

build-san: deps $(BUILD_SAN)/CMakeCache.txt
	cmake --build $(BUILD_SAN) -j $(JOBS)

run: build
	./$(BUILD)/desktop/careergame --assets $(BUILD)/assets

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Ends with a short random play on the sanitizer build (a few minutes: every script is also
# checked for a soft-lock, see README.md).
test: format-check test-fast test-san
	@$(MAKE) --no-print-directory monkey COUNT=200 SEED=1

# Random play on the sanitizer build: COUNT scripts from SEED (the same seed, the same scripts).
COUNT ?= 1000
SEED  ?= 1
MONKEY_JOBS ?= 8
monkey: build-san
	python3 tools/monkey/monkey.py run --program $(BUILD_SAN)/desktop/careergame --assets $(BUILD_SAN)/assets \
	  --out $(BUILD_SAN)/monkey --count $(COUNT) --seed $(SEED) --jobs $(MONKEY_JOBS)

# Every C++ source of the tree, formatted by .clang-format.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

format: deps
	clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run --Werror $(SOURCES) || { echo "run 'make format' to fix the layout above"; exit 1; }

# Frame times are compared with another revision built beside this one (BASE, main by default).
BASE ?= main
bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && [ "$${b##*/}" != bench_frames ] && "$$b"; done; true
	@bench/window_cpu.sh $(BUILD) || true
	@bench/frame_times.sh $(BUILD) $(BASE) || true

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
