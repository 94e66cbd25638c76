#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [[ ! -x build/bin/kelo-client ]]; then
  echo "run.sh: the build is done, but the client (build/bin/kelo-client) is not there yet; nothing to start."
  exit 0
fi
exec build/bin/kelo-client
