#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian packages of the table tools/ziele, made and tried the Debian way, into build-deb/:
# the source packages of the commit checked out (tools/quellpaket.sh), each line's package built
# by sbuild from its release's (tools/sbuild.sh: lintian, blhc), amd64's with the whole test suite,
# then tried where the line says "installiert": amd64's by piuparts (tools/piuparts.sh: install,
# purge, the upgrade from the version before; with "deb" this machine's release also with what it
# must fail: tests/piuparts_faengt.sh), on a fresh system with its autopkgtest, on GNOME
# Shell with Orca; another processor's on a fresh system of its own. Then the project's apt
# repository of them, signed with a throwaway key (tools/archiv.sh, build-deb/archiv/), and served
# over http to fresh systems: installed and upgraded (tests/aus_dem_archiv.sh), refused where
# altered (tests/archiv_verweigert.sh). As root:
#   tools/pakete.sh deb   every line's package, each built twice and compared, amd64's also from
#                         the tree's debian/ as it stands and by reprotest (tools/reprotest.sh;
#                         this machine's release also with what it must fail); the tree's source
#                         also for unstable (sid), with its tests
#   tools/pakete.sh ci    amd64's packages and their tries, as CI makes them
# Each line says how long it took.
set -eu
cd "$(dirname "$0")/.."
exec 3>&2
. tools/apt.sh
. tools/bauen.sh
was=$1
case $was in deb | ci) ;; *) echo "usage: $0 deb|ci" >&2; exit 2 ;; esac

# A release's package for a processor, from its source package in build-deb/quelle/, into
# build-deb/CODENAME/ARCHITECTURE/; amd64's source unpacked beside, for the autopkgtest.
paket() { # codename number architecture
    aus=build-deb/$1/$3
    dsc=$(ls build-deb/quelle/lotto-simulator_*~deb"$2"u1.dsc)
    tools/sbuild.sh "$1" "$3" "$dsc" "$aus"
    if [ "$was" = deb ]; then
        tools/sbuild.sh "$1" "$3" "$dsc" "$aus/nochmal" nocheck
        for d in "$aus"/*.deb; do
            cmp "$d" "$aus/nochmal/$(basename "$d")" ||
                { echo "not reproducible: $d and $aus/nochmal/$(basename "$d")" >&2; return 1; }
        done
        echo "== $aus: the same bits when built once more"
        if [ "$3" = amd64 ]; then
            tools/sbuild.sh "$1" amd64 "$(ls build-deb/quelle/lotto-simulator_*.dsc | grep -v '~deb')" \
                "$aus/wie-im-baum" nocheck
            tools/reprotest.sh "$1" "$dsc" "$aus/reprotest"
            [ "$1" != "$EIGENE" ] || tests/reprotest_faengt.sh "$1" "$dsc"
        fi
    fi
    [ "$3" != amd64 ] || dpkg-source -x "$dsc" "$aus/quelle" >/dev/null 2>&1
    (cd "$aus" && sha256sum ./*.deb)
    dpkg-deb -x "$aus"/lotto-simulator_*.deb "$aus/inhalt"
    if readelf -d "$aus/inhalt/usr/bin/lotto-simulator" | grep -E 'R(UN)?PATH'; then
        echo "the packaged program carries a library search path" >&2
        return 1
    fi
}

# What an amd64 package's tries need, made and kept beforehand, as they would make it: the version
# before's packages, and the roots of a fresh system and of the desktop.
vorbereiten() { # codename number
    (
        ARBEIT=$(mktemp -d /var/tmp/vorrat.XXXXXX)
        . tools/wurzel.sh
        trap wurzeln_weg EXIT
        case " $VORHER_FUER " in *" $1 "*) tools/vorgaenger.sh "$1" "$2" "$ARBEIT/vorher" ;; esac
        tarball=$(wurzel_tar "$1" desktop "$(dpkg --print-architecture)")
        frisch "$tarball" || wurzel_machen "$1" desktop "$(dpkg --print-architecture)"
        entpackt "$tarball" >/dev/null
    )
}

versuchen() { # codename number architecture
    deb=$(ls build-deb/"$1/$3"/lotto-simulator_*.deb)
    if [ "$3" = amd64 ]; then
        von=$(upgrade_von "$1")
        tools/piuparts.sh "$1" "$2" "$deb" "build-deb/$1/amd64/piuparts" ${von:+"build-deb/$von/amd64"}
        [ "$was" != deb ] || [ "$1" != "$EIGENE" ] || tests/piuparts_faengt.sh "$1" "$2" "$deb"
        tests/frisches_system.sh "$1" "$deb" "build-deb/$1/amd64/quelle"
        tests/arbeitsplatz.sh "$1" "$deb"
    else
        tests/fremdes_system.sh "$1" "$3" "$deb"
    fi
}

install_debian "dpkg-dev, debootstrap, mmdebstrap, sbuild, uidmap, blhc, piuparts, autopkgtest,
                git, binutils, xz-utils, reprepro, gnupg, python3"
# The tries on a system of another processor: mmdebstrap asks arch-test whether it runs here.
[ "$was" = ci ] || install_debian "reprotest, diffoscope-minimal, arch-test, qemu-user-static"
rm -rf build-deb
# The buildd roots that built the packages before sbuild did.
(. tools/wurzel.sh && ungenutzt_weg "$WURZEL_CACHE"/*-buildd+bau-*)
tools/quellpaket.sh build-deb/quelle
tests/quellpaket.sh build-deb/quelle
# With "deb" a line that fails does not stop the others (a mirror may lack one processor's files);
# they are named at the end. The next line's package is built while a line's package is tried: the
# tries wait on a session or a root's dpkg and keep one core busy at most, the build keeps both.
# Each runs as a process of its own, so that set -e holds in it.
fehlgeschlagen=$(mktemp)
bau=$(mktemp -d)
trap 'wait; rm -rf "$fehlgeschlagen" "$bau"' EXIT
zeilen=$(echo "$ZIELE" | awk -v was="$was" 'NF && index("," $6 ",", ",paket,") &&
    (was == "deb" || $3 == "amd64") { print $1, $2, $3, $6 }')
anzahl=$(echo "$zeilen" | grep -c .)
bauen() { # line: its package built in the background, what it printed and how it ended into $bau
    [ "$1" -le "$anzahl" ] || return 0
    set -- $(echo "$zeilen" | sed -n "$1p")
    (
        seit=$(date +%s)
        status=0
        if [ "$3" = amd64 ] && hat "$4" installiert; then
            vorbereiten "$1" "$2" > "$bau/$1-$3.vorrat" 2>&1 3>&2 &
            vorrat=$!
        fi
        paket "$1" "$2" "$3" > "$bau/$1-$3.log" 2>&1 3>&2 &
        wait $! || status=$?
        # Not made beforehand, the tries make it themselves.
        [ -z "${vorrat:-}" ] || wait $vorrat || echo "(made beforehand: failed)" >> "$bau/$1-$3.vorrat"
        echo "$status $(($(date +%s) - seit))" > "$bau/$1-$3.ende"
    ) &
}
gescheitert() { # codename architecture what seconds
    echo "== $1 $2 $3: FAILED after $4 s"
    [ "$was" = deb ] || exit 1 # once the build begun meanwhile has ended
    echo "$1 $2" >> "$fehlgeschlagen"
}
bauen 1
i=1
while [ $i -le "$anzahl" ]; do
    set -- $(echo "$zeilen" | sed -n "${i}p")
    codename=$1 nummer=$2 arch=$3 flags=$4
    until [ -e "$bau/$codename-$arch.ende" ]; do sleep 1; done
    cat "$bau/$codename-$arch.vorrat" "$bau/$codename-$arch.log" 2>/dev/null
    read -r status dauer < "$bau/$codename-$arch.ende"
    i=$((i + 1))
    bauen $i
    if [ "$status" -ne 0 ]; then
        gescheitert "$codename" "$arch" package "$dauer"
        continue
    fi
    echo "== $codename $arch package: $dauer s"
    hat "$flags" installiert || continue
    seit=$(date +%s)
    status=0
    versuchen "$codename" "$nummer" "$arch" &
    wait $! || status=$?
    if [ $status -ne 0 ]; then
        gescheitert "$codename" "$arch" tries $(($(date +%s) - seit))
    else
        echo "== $codename $arch package's tries: $(($(date +%s) - seit)) s"
    fi
done
# With "deb" also for unstable, where the changelog sends every version: the tree's own source
# package built by sbuild with the whole test suite, as Debian's build daemons would build an upload.
if [ "$was" = deb ]; then
    seit=$(date +%s)
    if tools/sbuild.sh sid amd64 "$(ls build-deb/quelle/lotto-simulator_*.dsc | grep -v '~deb')" build-deb/sid/amd64; then
        echo "== sid amd64 package of the tree's source: $(($(date +%s) - seit)) s"
    else
        echo "== sid amd64 package of the tree's source: FAILED after $(($(date +%s) - seit)) s"
        echo "sid amd64" >> "$fehlgeschlagen"
    fi
fi
# The project's repository of them, with a throwaway key; then as its users meet it, served over
# http: installed, upgraded, Debian 12 upgraded to 13, and refused where altered after signing;
# with "deb" also installed on the other processors' fresh systems.
tools/archiv.sh build-deb/archiv
tests/archiv.sh
gemessen() { # command...
    seit=$(date +%s)
    "$@"
    echo "== $*: $(($(date +%s) - seit)) s"
}
gemessen tests/aus_dem_archiv.sh build-deb
gemessen tests/archiv_verweigert.sh build-deb
[ "$was" = ci ] || echo "$ZIELE" | while read -r codename _ arch _ _ flags; do
    [ -n "$codename" ] && [ "$arch" != amd64 ] && hat "$flags" installiert || continue
    gemessen tests/aus_dem_archiv.sh build-deb "$codename" "$arch"
done
if [ -s "$fehlgeschlagen" ]; then
    echo "failed: $(paste -sd ',' "$fehlgeschlagen" | sed 's/,/, /g')" >&2
    exit 1
fi
