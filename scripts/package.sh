#!/usr/bin/env bash
# Builds the Debian package of Sokuro:
#   scripts/package.sh [BUILD_DIR]        (default: build/package)
# It installs what is missing, builds a Release tree with Debian's build
# flags (dpkg-buildflags: hardening, optimization), makes the package with
# CPack and prints its path, which `sudo apt install ./PATH` installs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/package}
"$root/scripts/deps.sh" --build dpkg-dev file

# Exports CFLAGS, CXXFLAGS, CPPFLAGS, LDFLAGS and the other languages' flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake takes CPPFLAGS into neither language's flags: they go in front.
CFLAGS="$CPPFLAGS $CFLAGS"
CXXFLAGS="$CPPFLAGS $CXXFLAGS"

# Two builds of one version make the same package: every date in it (the
# files' times, the manual pages' date) is that of the latest changelog entry.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/install/debian/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH

# The prefix is the package's, /usr: the manual pages name the installed
# manual by its full path. SOKURO_DEBIAN_FILES adds the copyright file, the
# changelog and lintian's overrides, and puts the zsh completions where
# Debian's zsh looks for those of packages.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DSOKURO_BUILD_TESTS=OFF -DSOKURO_BUILD_BENCH=OFF -DSOKURO_DEBIAN_FILES=ON
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/sokuro_*.deb
