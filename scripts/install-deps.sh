#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the end-to-end run
# (--tests) or the Debian package (--package) need.
# Packages already present are skipped; apt-get runs as root, or through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6
  libjpeg62-turbo-dev libjpeg-turbo-progs liblcms2-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic
)
# Building the Debian package: dpkg-shlibdeps, and file(1), with which cpack finds the binaries.
package_tools=(dpkg-dev file)
case "${1:-}" in
  --package) packages+=("${package_tools[@]}") ;;
  --tests)
    packages+=(clang libclang-rt-14-dev xvfb openbox xdotool x11-utils x11-apps imagemagick)
    # The package tests check the package with lintian, desktop-file-validate,
    # appstreamcli (the AppStream metadata) and man (both manual pages render).
    packages+=("${package_tools[@]}" lintian desktop-file-utils appstream man-db)
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
