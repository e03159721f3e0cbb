#!/usr/bin/env bash
# Builds what is stale and runs every test: the native build with the
# extension modules (the Python tests twice: on the build tree, and on an
# install made afresh and moved), then the cores cross-compiled for Windows
# under Wine.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/tools/setup.sh"
ctest --test-dir "$top/build" --output-on-failure --parallel "$(nproc)"

cmake -S "$top" -B "$top/build-win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$top/build-win" --parallel "$(nproc)"
WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" ctest --test-dir "$top/build-win" --output-on-failure --parallel "$(nproc)"
