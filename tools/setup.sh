#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (when missing)
# and builds whatever is stale into build/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

mapfile -t wanted < <(grep -v '^\s*#' "$top/tools/debian-packages.txt" | sed '/^\s*$/d')
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
fi

# Debian's own interpreter: NumPy, SciPy and pytest are installed into it.
cmake -S "$top" -B "$top/build" -G Ninja -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$top/build" --parallel "$(nproc)"
