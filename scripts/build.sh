#!/bin/bash
# Configures and builds the program, its tests and benchmarks, and lays out
# the program folder build/program with the demo restaurant.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
