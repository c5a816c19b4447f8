#!/usr/bin/env bash
# Makes the bed ready: the UML kernel (built once per machine by scripts/uml-kernel,
# linked here as LINK) and, when BUILD is given, the programs the bed runs, built without
# sanitizers into BUILD (AddressSanitizer cannot start under this User-mode Linux: its
# processes' address space ends at 512 GiB, where ASan's shadow has to lie).
#   prepare.sh LINK [BUILD]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
link=$1
build=${2:-}
if [ "$(uname -m)" != x86_64 ]; then
  echo "SKIPPED: User-mode Linux is built for x86_64 here, this machine is $(uname -m)"
  exit 77
fi
kernel=$("$repo/scripts/uml-kernel")
ln -sfn "$kernel" "$link"
echo "kernel: $kernel"
if [ -n "$build" ]; then
  jobs=$(nproc); [ "$jobs" -gt 6 ] && jobs=6
  # The programs' own build, without the outer build's flags.
  env -u CFLAGS -u CXXFLAGS -u LDFLAGS cmake -S "$repo" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYGLASS_SANITIZE=OFF -DSKYGLASS_TSAN=OFF \
    -DSKYGLASS_GTK=OFF >/dev/null
  start=$(date +%s)
  cmake --build "$build" -j "$jobs" --target skyglass flashwise skyreg realbed_medium
  echo "programs: $build/bin ($(( $(date +%s) - start )) s)"
fi
