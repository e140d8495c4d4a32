#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
    g++ cmake make ninja-build
    qtbase5-dev qtbase5-dev-tools libqt5charts5-dev libqt5svg5-dev
    libboost-dev liblapack-dev libopenblas-dev libsleef-dev
    # The program loads the pthread variant of OpenBLAS whatever the alternatives choose; the
    # others, each in its own folder, are there for the tests that run against every variant.
    libopenblas0-pthread libopenblas-pthread-dev libopenblas0-openmp libopenblas0-serial
    libbenchmark-dev
    clang # a test builds the processor-specific code with clang as well
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
