# Two commands: `make play` builds an optimised tree and starts the game with the demo data;
# `make test` builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
JOBS ?= $(shell nproc)

.PHONY: play test deps

deps:
	@bash scripts/install-deps.sh

play: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAVA_TESTS=OFF -DKESTRAVA_BENCH=ON
	cmake --build build -j $(JOBS)
	cd build/bin && ./game

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRAVA_SANITIZE=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout 300
