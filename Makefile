# Thin wrapper around CMake: `make demo` and `make test` set up what is missing, build and run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need.
PACKAGES = cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
           libncurses-dev libpng-dev libfreetype-dev fonts-dejavu-core tmux \
           nlohmann-json3-dev libboost-dev chromium nodejs
# The browser test's driver (puppeteer-core, which never downloads a browser), installed from
# the lock file into the test's own folder.
WEB_TEST_DIR = mesaform/tests/screen/web

.PHONY: all setup build build-asan demo test clean

all: build

setup:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	command -v npm > /dev/null 2>&1 || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get update -q && apt-get install -y -q --no-install-recommends $$missing; \
	  else \
	    echo "missing Debian packages:$$missing"; \
	    echo "install them with: sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi
	@if [ ! -f $(WEB_TEST_DIR)/node_modules/.package-lock.json ] || \
	    [ $(WEB_TEST_DIR)/package-lock.json -nt $(WEB_TEST_DIR)/node_modules/.package-lock.json ]; then \
	  echo "installing the browser test's npm packages in $(WEB_TEST_DIR)"; \
	  (cd $(WEB_TEST_DIR) && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) || \
	    echo "npm could not install them: the browser test will be skipped"; \
	fi

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFT_SANITIZE=ON -DFT_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

demo: build
	@echo "=== torv on examples/plant.deck"
	cd $(BUILD) && ./bin/torv ../examples/plant.deck plant.rpt
	@cat $(BUILD)/plant.rpt
	@echo "=== torv: a sweep of N and of the MILL's servers, and the cheapest plant for 9 items per hour"
	cd $(BUILD) && ./bin/torv --sweep N=4..14/6 --sweep servers:MILL=3,4 \
	  --design ../examples/plant-design.json --design-deck plant-best.deck ../examples/plant.deck plant-whatif.rpt
	@echo "=== mesaform on examples/plant.msf: the table of its saved layouts (selection 11)"
	@sh tools/demo_planner.sh $(BUILD)/bin/mesaform examples/plant.msf
	@echo "=== mesaform --optimize on examples/plant.msf: the best layout of each objective, added to $(BUILD)/plant-optimized.msf"
	$(BUILD)/bin/mesaform --optimize examples/plant.msf --out $(BUILD)/plant-optimized.msf --objective all --seconds 4

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
