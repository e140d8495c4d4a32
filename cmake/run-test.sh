#!/usr/bin/env bash
# Runs one test executable with a private, empty home so that it never touches real settings.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/corvala-test.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# Read by sanitizer builds only: Qt's own leaks and thread hand-overs are suppressed, undefined behaviour fails the test.
# Qt is not instrumented: the allocations, frees and copies it makes through the sanitizer's
# interceptors are ignored, as its plain loads and stores are, since its queues hand them over
# behind futexes the sanitizer cannot see.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan-qt.supp:print_suppressions=0}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$here/tsan-qt.supp:history_size=4:ignore_noninstrumented_modules=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# ctest names the probe; a test started by hand finds the one of its own build tree, beside the
# first argument that is a file: the test program, also behind "gdb --args" or valgrind.
if [ -z "${CORVALA_PLOTCHECK:-}" ]; then
    for program in "$@"; do
        [ -f "$program" ] || continue
        dir=$(cd "$(dirname "$program")" && pwd)
        for _ in 1 2 3; do
            if [ -x "$dir/corvala-plotcheck" ]; then
                export CORVALA_PLOTCHECK="$dir/corvala-plotcheck"
                break
            fi
            dir=$(dirname "$dir")
        done
        break
    done
fi
cd "$home" || exit 1
"$@"
