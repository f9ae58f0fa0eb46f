#!/usr/bin/env bash
# Builds the Debian package of the launcher: installs what building needs,
# configures a build folder of its own without tests and benchmarks (only what
# the package holds), and runs CPack. Options are passed on to CMake, e.g.
#   ./scripts/build-package.sh -DLURVIKA_DEFAULT_CONFIG_URL='http://skins.example/lurvika/lurvika.php'
# The package lands in build-package/, its name printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLURVIKA_BUILD_TESTS=OFF -DLURVIKA_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build build-package -j2
(cd build-package && cpack -G DEB >/dev/null)
ls -1 "$(pwd)"/build-package/lurvika_*.deb
