# `make play` builds an optimised tree and starts the game with the demo data; `make launcher`
# builds the same tree and starts the launcher, which starts the game; `make test` builds with
# AddressSanitizer and UndefinedBehaviorSanitizer (at -O1, without the benchmarks) and runs every test.
JOBS ?= $(shell nproc)

.PHONY: play launcher build test deps

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAVA_TESTS=OFF -DKESTRAVA_BENCH=ON
	cmake --build build -j $(JOBS)

play: build
	cd build/bin && ./game

launcher: build
	cd build/bin && ./launcher

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRAVA_SANITIZE=ON -DKESTRAVA_BENCH=OFF
	cmake --build build-test -j $(JOBS)
	scripts/run-tests.sh $(JOBS)
