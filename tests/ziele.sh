#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The table tools/ziele as everything that reads it expects it, before anything is built by it: a
# line's triplet and emulator are its processor's, its flags are known and need what they build
# on, and a release has one number. Needs dpkg-dev:
#   tests/ziele.sh
set -eu
cd "$(dirname "$0")/.."
fehler() { echo "FAIL: $*" >&2; exit 1; }
. tools/apt.sh
. tools/bauen.sh
. tools/wurzel.sh # qemu_cpu

echo "$ZIELE" | while read -r codename nummer arch tripel emulator flags rest; do
    [ -n "$codename" ] || continue
    zeile="$codename $arch"
    [ -n "$flags" ] && [ -z "$rest" ] || fehler "$zeile: not six fields"
    [ "$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)" = "$tripel" ] ||
        fehler "$zeile: $tripel is not the triplet of $arch"
    if [ "$arch" = amd64 ]; then
        [ "$emulator" = - ] || fehler "$zeile: amd64 runs natively, not in $emulator"
    else
        case $emulator in
        qemu-"$(qemu_cpu "$arch")" | qemu-"$(qemu_cpu "$arch")"-static) ;;
        *) fehler "$zeile: $emulator is not qemu's program for $arch" ;;
        esac
    fi
    for flag in $(echo "$flags" | tr , ' '); do
        case $flag in
        test | paket) ;;
        ci | last) hat "$flags" test || fehler "$zeile: \"$flag\" runs a suite the line does not test" ;;
        installiert) hat "$flags" paket || fehler "$zeile: \"installiert\" tries a package it does not build" ;;
        *) fehler "$zeile: unknown flag $flag" ;;
        esac
    done
done
releases=$(echo "$ZIELE" | awk 'NF { print $1, $2 }' | sort -u)
[ -z "$(echo "$releases" | cut -d' ' -f1 | uniq -d)" ] &&
    [ -z "$(echo "$releases" | cut -d' ' -f2 | sort | uniq -d)" ] ||
    fehler "a release with two numbers, or a number for two releases: $(echo "$releases" | paste -sd ' ')"
# piuparts upgrades each release's package it tries from the version before, or, where that was not
# packaged for the release, from the package of the release before it.
echo "$ZIELE" | awk '$3 == "amd64" && index("," $6 ",", ",installiert,") { print $1 }' |
    while read -r codename; do
        upgrade_von "$codename" >/dev/null ||
            fehler "$codename: no package of the version before, nor of a release before it, to upgrade from"
    done
echo "== tools/ziele: $(echo "$ZIELE" | grep -c .) lines, each as the tools read it"
