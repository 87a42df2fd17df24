#!/usr/bin/env bash
# Installs the Debian packages the build and its tests use, only those that are missing: the
# tools and libraries, then the runtime libraries of the clang that is installed.
set -euo pipefail

updated=""
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  local sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  [ -n "$updated" ] || $sudo_cmd apt-get update -qq
  updated=yes
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
}

install_missing cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libsndfile1-dev \
  libcairo2-dev libfontconfig-dev libfreetype-dev libplist-dev libx11-dev nlohmann-json3-dev xvfb \
  fonts-dejavu-core clang
# clang builds the libFuzzer targets (scripts/fuzz.sh); its sanitizer and libFuzzer runtimes come
# in the package of its own major version.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
