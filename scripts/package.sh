#!/usr/bin/env bash
# Builds the Debian package build/package/quimbly_VERSION_ARCH.deb (installing
# missing Debian packages first): a release build with Debian's hardening
# flags, installed under /usr by cpack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package

build=build/package
# Every hardening feature Debian knows, bindnow and PIE included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIMBLY_TESTS=OFF -DQUIMBLY_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build $build
rm -f $build/quimbly_*.deb
(cd $build && cpack -G DEB)
ls $build/quimbly_*.deb
