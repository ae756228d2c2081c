#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# In a root of a Debian release with GNOME Shell, Orca and the package installed, as root: starts
# GNOME Shell headless as the desktop a user logs into, and checks what the shell and the screen
# reader make of the simulator.
#   sitzung.sh x11        GNOME on X11 (on Xvfb): the window's app-id, started from a terminal and
#                         from the launcher; then Orca, driven by the keyboard, by what it says
#   sitzung.sh x11 WM     Orca as above under the window manager of Xfce (xfwm4), MATE (marco) or
#                         KDE Plasma (kwin_x11) instead of GNOME Shell
#   sitzung.sh wayland    GNOME on Wayland: the app-id without Qt's Wayland plugin and with it
#   sitzung.sh wayland gnome-shell orca
#                         the same, then Orca as on X11, the keys handed to the shell (tasten.js)
#   sitzung.sh wayland kwin_wayland
#                         KDE Plasma's KWin on Wayland: the window's desktop file, without Qt's
#                         Wayland plugin and with it; under kwin_x11 the same before Orca
set -eu
hier=$(dirname "$(realpath "$0")")
ID=org.example.lottosimmulator
TITEL="Lotto Simmulator!"
PROGRAMM="KDE-QT Schaltprobe test!" # what the simulator calls itself towards screen readers

fehler() { echo "FAIL: $*" >&2; exit 1; }

# Waits until a command succeeds, for SEKUNDEN at most: however slow the machine, only a failing
# check takes that long.
bis() { # seconds what command...
    sekunden=$1 was=$2
    shift 2
    ende=$(($(date +%s) + sekunden))
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt $ende ] || fehler "$was: not within $sekunden s"
        sleep 0.1
    done
}

shell_da() { gdbus introspect --session --dest org.gnome.Shell --object-path /org/gnome/Shell/Introspect; }

kwin_da() { gdbus introspect --session --dest org.kde.KWin --object-path /Scripting; }

# KWin 6 names the window's desktop file for every window; KWin 5.27 (Debian 12) leaves it empty
# for the simulator's, whose launcher Plasma 5's task manager finds by the window's class itself.
# Whether KWin is asked; if not, says so.
kwin_fragen() {
    version=$("$WM" --version | grep -Eo '[0-9]+\.[0-9.]+' | head -1)
    [ "${version%%.*}" -ge 6 ] && return
    echo "KWin $version: not asked whose window it is (KWin 6 and later name its desktop file)"
    false
}

# KWin runs the script it is handed, and its print goes to KWin's log (/tmp/shell.log) under the
# category js (KWin 6) or kwin_scripting (KWin 5), each line with this call's mark.
kwin_fenster() {
    marke=$$.$(date +%s%N)
    sed "s/RUNDE/$marke/" "$hier/kwin-fenster.js" > "/tmp/fenster-$marke.js"
    kwin() { gdbus call --session --dest org.kde.KWin --object-path "$@"; }
    nr=$(kwin /Scripting --method org.kde.kwin.Scripting.loadScript "/tmp/fenster-$marke.js" "fenster-$marke" |
        tr -dc 0-9-)
    [ "${nr:--1}" -ge 0 ] || return 1
    # KWin 5.27 names a script's object without /Scripting
    kwin "/Scripting/Script$nr" --method org.kde.kwin.Script.run >/dev/null 2>&1 ||
        kwin "/$nr" --method org.kde.kwin.Script.run >/dev/null
    ende=$(($(date +%s) + 30))
    until grep -q "^[a-z_]*: $marke	ende" /tmp/shell.log; do
        [ "$(date +%s)" -lt $ende ] || return 1
        sleep 0.1
    done
    kwin /Scripting --method org.kde.kwin.Scripting.unloadScript "fenster-$marke" >/dev/null
    rm "/tmp/fenster-$marke.js"
    sed -n "s/^[a-z_]*: $marke\t//p" /tmp/shell.log | grep -v '^ende$'
}

# Each window the shell knows, as "app-id<TAB>title".
fenster() {
    if [ "$WM" = gnome-shell ]; then gjs "$hier/fenster.js"; else kwin_fenster; fi
}
fenster_da() { fenster | awk -F '\t' -v t="$TITEL" '$2 == t { da = 1 } END { exit !da }'; }

# Starts the simulator from a terminal or its launcher and prints the row of the table: GNOME Shell
# names the window by its desktop file, KWin by that file's name without ".desktop".
starten() { # session plugin how
    if [ "$3" = launcher ]; then
        gtk-launch "$ID"
    else
        lotto-simulator >/dev/null 2>&1 &
    fi
    bis 60 "the window in $WM" fenster_da
    id=$(fenster | awk -F '\t' -v t="$TITEL" '$2 == t { print $1 }')
    echo "| $RELEASE | $1 | $2 | $3 | \`$id\` |"
    pkill -x lotto-simulator
    bis 30 "the window closed" sh -c "! pgrep -x lotto-simulator"
    erwartet=$ID
    [ "$WM" != gnome-shell ] || erwartet=$ID.desktop
    [ "$id" = "$erwartet" ] || fehler "$WM does not know whose window it is: $id"
}

# From a terminal and from the launcher, without Qt's Wayland plugin and with it.
wayland_starten() { # session
    for wie in terminal launcher; do
        starten "$1" "not installed" $wie
    done
    apt-get install -y -qq --no-install-recommends qt6-wayland >/dev/null
    for wie in terminal launcher; do
        starten "$1" "\`qt6-wayland\` installed" $wie
    done
    apt-get purge -y -qq --autoremove qt6-wayland >/dev/null # and what it brought
}

# What Orca has said so far, on one line.
gesagt() { tr '\n' ' ' < /tmp/gesagt | tr -s ' '; }

# Orca 48 keeps the objects it found dead, of any application, by their address for up to a
# minute, and takes a new object that gets such an address for dead as well: it then says nothing
# of it. Whether that befell one of ours since line ZEILE of Orca's record: the focus or a mark
# going to an object that it names [DEAD] without having just asked the program and been told so.
fuer_tot_genommen() { # zeile
    tail -n +"$1" /tmp/orca-debug.out | awk -v p="for [DEAD] in $PROGRAMM" '
        index($0, p) && /state-changed:(focused.*\(1, 0, |checked)/ && vor !~ /known dead/ &&
            vorvor !~ /known dead/ { gefunden = 1 }
        { vorvor = vor; vor = $0 }
        END { exit !gefunden }'
}

# The ticket's field in column SPALTE and row REIHE of its fields (five blocks of seven across, two
# down, from 0), as Orca names it.
feld() { # spalte reihe
    # shellcheck disable=SC2017 # whole blocks and rows: the division comes first
    echo "Block $(($2 / 7 * 5 + $1 / 7 + 1)), Zahl $(($2 % 7 * 7 + $1 % 7 + 1))"
}

# From the field Orca named last (or the one the last call went to) to the one in column SPALTE and
# row REIHE, a key at a time, each field named before the next key. A burst of keys would have
# Orca cut itself short field by field, and speech-dispatcher's generic module, which writes down
# what Orca says, drops a text that comes while it still writes the one before: under load, the
# last field's name, which Orca did say.
nach() { # spalte reihe
    if [ -z "${feldspalte:-}" ]; then
        da=$(gesagt | grep -Eo 'Block [0-9]+, Zahl [0-9]+' | tail -1)
        b=$(echo "$da" | sed 's/Block \([0-9]*\),.*/\1/') z=${da##* }
        # shellcheck disable=SC2017
        feldspalte=$(((b - 1) % 5 * 7 + (z - 1) % 7)) feldreihe=$(((b - 1) / 5 * 7 + (z - 1) / 7))
    fi
    while [ "$feldspalte" -gt "$1" ]; do
        feldspalte=$((feldspalte - 1)) && taste Left "$(feld "$feldspalte" "$feldreihe") "
    done
    while [ "$feldspalte" -lt "$1" ]; do
        feldspalte=$((feldspalte + 1)) && taste Right "$(feld "$feldspalte" "$feldreihe") "
    done
    while [ "$feldreihe" -gt "$2" ]; do
        feldreihe=$((feldreihe - 1)) && taste Up "$(feld "$feldspalte" "$feldreihe") "
    done
    while [ "$feldreihe" -lt "$2" ]; do
        feldreihe=$((feldreihe + 1)) && taste Down "$(feld "$feldspalte" "$feldreihe") "
    done
}

# What Orca's record says since line ZEILE of our program's focus, and of events it dropped or left
# unprocessed.
fokus_spur() { # zeile
    tail -n +"$1" /tmp/orca-debug.out | grep -E "focused.*$PROGRAMM|SPEECH OUTPUT|[Ll]ocus of focus|DELUGE|FLOOD|prun|Not processing|Ignoring|defunct|dead" |
        cut -c 1-200 | tail -60
}

# Presses keys as xdotool names them ("shift+Tab"). On X11 xdotool does; on Wayland its keys would
# reach XWayland's clients alone, not the compositor, to which Orca listens there: tasten.js hands
# them to GNOME Shell as a keyboard would, and tells when it has.
tippen() { # keys
    if [ -z "${TASTEN:-}" ]; then
        xdotool key "$1"
        return
    fi
    gesendet=$(wc -l < /tmp/tasten.log)
    echo "$1" >&4
    bis 30 "the keys $1 in GNOME Shell" sh -c "[ \$(wc -l < /tmp/tasten.log) -gt $gesendet ]"
}

# Presses a key, and waits until Orca says what is expected after it (an extended regex), for
# SEKUNDEN (300) at most; or, when moving over the controls (not with NUR_GESAGT), until Orca's
# record shows that it took the object the key went to for dead.
taste() { # key expected [seconds]
    vorher=$(gesagt | wc -c)
    zeile=$(($(wc -l < /tmp/orca-debug.out) + 1))
    tippen "$1"
    neu() { gesagt | tail -c +$((vorher + 1)); }
    ende=$(($(date +%s) + ${3:-300}))
    until neu | grep -Eq "$2"; do
        if [ -z "${NUR_GESAGT:-}" ] && fuer_tot_genommen $zeile; then
            echo "after $1 Orca took an object of ours for dead, one it had not met: $2" >&2
            return
        fi
        [ "$(date +%s)" -lt $ende ] ||
            fehler "after $1 Orca did not say /$2/ but: $(neu)
its record of the focus since: $(fokus_spur $zeile)"
        sleep 0.1
    done
}

# The window's controls in its tab order, as Orca names them, from the one that has the focus when
# the window opens; the ticket last, and Tab wraps round to the first.
STEUERUNG="Neuer Spielschein|Step|Start/Stop|Info|Auto-Tip|Gewinnstatistik|Tipps des Spielscheins|Stop bei 6-Richtige|Spielschein"
steuerung() { echo "$STEUERUNG" | cut -d '|' -f $(($1 + 1)); }

# Moves the focus, from the control at position HIER, with KEY (Tab or shift+Tab) to the control
# at position ZIEL; "runde" for once round, back to HIER. In the ticket over two fields, and with
# KREUZEN pressing the second and pressing it again.
zu() { # ziel key [kreuzen]
    weiter=1 ziel=$1
    [ "$2" = Tab ] || weiter=8 # one back
    [ "$ziel" != runde ] || ziel=$HIER
    while :; do
        HIER=$(((HIER + weiter) % 9))
        taste "$2" "$(steuerung $HIER)"
        if [ $HIER -eq 8 ]; then
            taste Right "Block [0-9]+, Zahl [0-9]+"
            taste Down "Block [0-9]+, Zahl [0-9]+"
            [ "${3:-}" != kreuzen ] || { taste space "([^t]|^) checked" && taste space "not checked"; }
        fi
        [ $HIER -ne "$ziel" ] || return 0
    done
}

# The numbers of a block as the ticket's text last named them ("Block 8: 1, 15, 20, 29, 36, 41"),
# as the block's line in the ticket's list says them: "1 15 20 29 36 41".
block_zahlen() { # block
    gesagt | grep -o "Block $1: [0-9, ]*[0-9]" | tail -1 | sed 's/^Block [0-9]*: //; s/,//g'
}

# From the control before the statistics: both lists say how many lines they hold, whether shown
# or scrolled out of sight; with TIPPS (the ticket's lines) over 3, Down then walks the ticket's
# list from its first line, where the focus goes, to its last, and each line says its block's
# numbers. A line Orca 48 takes for dead it does not say: that is named, as for the controls.
listen_pruefen() { # tips
    taste Tab "Gewinnstatistik\.? List with 5 items"
    taste Tab "Tipps des Spielscheins\.? List with $1 items"
    HIER=6
    [ "$1" -gt 3 ] || return 0
    for block in $(seq 2 "$1"); do
        zahlen=$(block_zahlen "$block")
        [ -n "$zahlen" ] || fehler "Orca did not name the ticket's block $block"
        taste Down "(^| )$zahlen( |\$)"
    done
}

# Where Orca's own record names what it made of our announcements, shown when it said none.
orca_spur() {
    grep -E "(notification|announcement).*(Ziehung|Lauf)|Not processing|Skipping|Ignoring.*(notification|announcement)|DELUGE|FLOOD" \
        /tmp/orca-debug.out | cut -c 1-240 | tail -30
}

# Waits until Orca says, after KEY, what a draw or a run's end must say, or fails with Orca's record.
ergebnis() { # key expected
    ( NUR_GESAGT=1 taste "$1" "$2" 120 ) || fehler "Orca said nothing of the result; its record: $(orca_spur)"
}

# Waits until the window manager names itself on the root window, as it does once it manages the
# screen; fails at once if it ended, and after two minutes with where it waits.
verwalter_da() { # pid
    ende=$(($(date +%s) + 120))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        laeuft "$1" || fehler "$WM ended: $(cat /tmp/shell.log)"
        if [ "$(date +%s)" -ge $ende ]; then
            echo "$WM waits in:" >&2
            for t in /proc/"$1"/task/*; do echo "  $(cat "$t/comm") $(cat "$t/wchan")" >&2; done
            gdb -p "$1" -batch -ex 'thread apply all bt' 2>&1 | grep '^#' >&2
            fehler "$WM: not within 120 s: $(cat /tmp/shell.log)"
        fi
        sleep 0.1
    done
}

orca_pruefen() {
    mkdir -p /root/.config/speech-dispatcher/modules
    printf 'AudioOutputMethod "alsa"\nAddModule "mitschrift" "sd_generic" "mitschrift.conf"\nDefaultModule mitschrift\n' \
        > /root/.config/speech-dispatcher/speechd.conf
    cp "$hier/mitschrift.conf" /root/.config/speech-dispatcher/modules/
    printf 'pcm.!default { type null }\n' > /etc/asound.conf # no sound card needed
    rm -f /tmp/gesagt /tmp/orca-debug.out
    touch /tmp/gesagt
    orca --replace --debug-file=/tmp/orca-debug.out >/tmp/orca.log 2>&1 &
    bis 120 "Orca" grep -q "Screen reader on" /tmp/gesagt
    lotto-simulator >/dev/null 2>&1 &
    bis 60 "the window" xdotool search --name "$TITEL"
    [ "$WM" != gnome-shell ] || tippen Escape # out of the overview, where GNOME starts
    xdotool search --name "$TITEL" windowactivate --sync
    # Orca names the window, unless the Escape's echo cuts it short: what counts is that it takes
    # the window's application as the active one, and follows its focus. Now and then a headless Orca
    # does so only late, or never: it echoes the keys and nothing else. The session is then
    # started anew.
    # While Orca still takes the window itself for the focus, it takes over, silently, the control
    # that has the focus when it echoes the next key. Were that key the first Tab, and the program
    # quicker with it than Orca, Orca would take Step over before its focus event, and then not
    # name Step for it ("Setting locus of focus to existing locus of focus"). A Shift, which moves
    # nothing, has Orca take over the control the window opens with first.
    ( bis 60 "Orca on the window" grep -q "Setting active script.*$PROGRAMM" /tmp/orca-debug.out &&
        taste shift "shift" 60 && taste Tab Step 60 ) ||
        { echo "Orca follows no focus in the window" >&2; exit 75; }
    taste shift+Tab "Neuer Spielschein"
    HIER=0
    # Every control both ways, a field of the ticket pressed and again, the stop at a six off;
    # Auto-Tip, and every control once more; then the Step that Orca must tell of.
    zu runde Tab kreuzen
    zu runde shift+Tab
    zu 7 Tab && taste space "not checked"
    zu 4 shift+Tab && taste space space
    zu runde Tab && zu 1 shift+Tab
    schritt=$(gesagt | wc -c)
    ergebnis space "Ziehung 1: ([0-9]+, ){6}Zusatzzahl [0-9]+\. (Kein Gewinn|[0-9]+ mal [3-6].*Richtige)\."
    # A run, and every control, the filled lists and the ticket, while it goes on.
    zu 4 Tab && listen_pruefen 10
    zu runde Tab && zu 2 Tab && taste space "Lauf gestartet bei Ziehung 1\."
    zu runde shift+Tab
    ergebnis space "Lauf beendet bei Ziehung [0-9]+\. Im Lauf gewonnen: [0-9]+ mal 3 Richtige.*\."
    # The stop at a six on again: the next run ends by itself.
    zu 7 Tab && taste space "([^t]|^) checked"
    zu 2 shift+Tab
    ergebnis space "6 Richtige! Lauf beendet bei Ziehung [0-9]+\. Im Lauf gewonnen: .*1 mal 6 Richtige\."
    echo "== Orca $(orca --version | grep -o "[0-9][0-9.]*" | head -1) under $WM said, from the Step on:"
    gesagt | tail -c +$((schritt + 1)) | fold -s -w 100
    echo
    for einmal in "Ziehung 1:" "Lauf gestartet bei Ziehung 1\." "6 Richtige!"; do
        [ "$(gesagt | grep -Eo "$einmal" | wc -l)" -eq 1 ] || fehler "not once: $einmal"
    done
    [ "$(gesagt | grep -o "Lauf beendet" | wc -l)" -eq 2 ] || fehler "a run's end not once"
    # A new ticket with three blocks marked by hand, the first field of each, and a Step.
    drei=$(gesagt | wc -c)
    zu 0 shift+Tab && tippen space
    zu 8 shift+Tab
    nach 0 0
    for spalte in 7 14; do # the first field of blocks 2 and 3
        taste space "([^t]|^) checked"
        nach $spalte 0
    done
    taste space "([^t]|^) checked"
    zu 1 Tab && ergebnis space "Ziehung 1: "
    zu 4 Tab && listen_pruefen 3
    echo "== and of a new ticket of three blocks:"
    gesagt | tail -c +$((drei + 1)) | fold -s -w 100
    echo
}

laeuft() { ps -o stat= -p "$1" | grep -qv '^Z'; } # pid: running, not ended

aufraeumen() {
    pkill -x lotto-simulator || true
    pkill -f "orca --replace" || true
    kill $prozesse 2>/dev/null || true
    # Ended, for ten seconds at most, before a session started anew puts its own X server on the
    # same display: the old one would still hold it.
    for pid in $prozesse; do
        for _ in $(seq 100); do laeuft "$pid" || break; sleep 0.1; done
    done
}

innen() { # session, on the session bus
    # What the session started ends with it, also when a check fails.
    prozesse=
    trap aufraeumen EXIT
    if [ "$1" = x11 ]; then
        export DISPLAY=:7 XDG_SESSION_TYPE=x11
        # An X server resets when its last client leaves, and ends every connection still being
        # set up then: without -noreset, the question whether it is up (xdpyinfo, gone at once)
        # may reset it as the window manager connects, which then cannot open the display.
        Xvfb :7 -noreset +extension GLX -screen 0 1280x800x24 >/tmp/xvfb.log 2>&1 &
        prozesse=$!
        bis 30 "Xvfb" xdpyinfo
        if [ "$WM" = gnome-shell ]; then
            gnome-shell --x11 --replace >/tmp/shell.log 2>&1 &
            prozesse="$prozesse $!"
            bis 120 "GNOME Shell" shell_da
            for wie in terminal launcher; do
                starten X11 – $wie
            done
        else
            QT_LOGGING_RULES="js=true;kwin_scripting=true" "$WM" >/tmp/shell.log 2>&1 &
            prozesse="$prozesse $!"
            verwalter_da $!
            if [ "$WM" = kwin_x11 ] && kwin_fragen; then
                bis 60 "KWin's scripting" kwin_da
                for wie in terminal launcher; do
                    starten "KWin X11" – $wie
                done
            fi
        fi
        orca_pruefen
    elif [ "$WM" = kwin_wayland ]; then
        kwin_fragen || return 0
        # Headless on a virtual output, with XWayland for the X clients; the X server's socket
        # goes into /tmp/.X11-unix, and KWin lets its own user in.
        export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0
        QT_LOGGING_RULES="js=true;kwin_scripting=true" kwin_wayland --virtual --xwayland \
            --width 1280 --height 800 --socket wayland-0 >/tmp/shell.log 2>&1 &
        prozesse=$!
        bis 120 "KWin" kwin_da
        bis 60 "XWayland's socket" sh -c 'ls /tmp/.X11-unix/X*'
        DISPLAY=:$(ls /tmp/.X11-unix | sed -n 's/^X//p' | head -1)
        export DISPLAY
        ( bis 60 "XWayland" timeout 10 xdpyinfo ) || exit 75
        wayland_starten "KWin Wayland"
    else
        export XDG_SESSION_TYPE=wayland
        gnome-shell --headless --wayland --virtual-monitor 1280x800 >/tmp/shell.log 2>&1 &
        prozesse=$!
        bis 120 "GNOME Shell" shell_da
        bis 60 "XWayland's authority" sh -c 'ls /tmp/rt/.mutter-Xwaylandauth.*'
        export WAYLAND_DISPLAY=wayland-0 DISPLAY=:0
        XAUTHORITY=$(ls /tmp/rt/.mutter-Xwaylandauth.*)
        export XAUTHORITY
        # GNOME 43 starts XWayland for the first X client; now and then it hangs there for good, a
        # child of the shell stuck between fork and exec. The session is then started anew.
        ( bis 60 "XWayland" timeout 10 xdpyinfo ) || exit 75
        wayland_starten Wayland
        if [ "${ORCA:-}" = orca ]; then
            rm -f /tmp/tasten.fifo
            mkfifo /tmp/tasten.fifo
            gjs "$hier/tasten.js" < /tmp/tasten.fifo > /tmp/tasten.log 2>>/tmp/shell.log &
            prozesse="$prozesse $!"
            exec 4>/tmp/tasten.fifo
            bis 30 "mutter's remote desktop" grep -q bereit /tmp/tasten.log
            TASTEN=1
            orca_pruefen
        fi
    fi
}

if [ "${1:-}" = innen ]; then
    shift
    innen "$@"
    exit 0
fi
WM=${2:-gnome-shell} ORCA=${3:-}
case $WM in
    gnome-shell) desktop=GNOME ;;
    xfwm4) desktop=XFCE ;;
    marco) desktop=MATE ;;
    kwin_x11 | kwin_wayland) desktop=KDE ;;
    *) fehler "no such window manager here: $WM" ;;
esac
export XDG_RUNTIME_DIR=/tmp/rt XDG_CURRENT_DESKTOP=$desktop HOME=/root WM ORCA
RELEASE=$(. /etc/os-release && echo "${VERSION_ID:-$VERSION_CODENAME}") # testing has no number
export RELEASE
for versuch in 1 2 3; do
    pkill -x "$WM" || true
    pkill -x Xwayland || true
    # A system bus, and no systemd: the shell then takes its stand-in for logind.
    rm -rf /run/systemd /tmp/rt /tmp/.X11-unix /tmp/.X*-lock
    mkdir -p -m 700 /tmp/rt
    mkdir -p -m 1777 /tmp/.X11-unix
    mkdir -p /run/dbus
    [ -e /run/dbus/pid ] && kill -0 "$(cat /run/dbus/pid)" 2>/dev/null ||
        { rm -f /run/dbus/pid; dbus-daemon --system --fork; }
    status=0
    dbus-run-session -- sh "$0" innen "$1" || status=$?
    [ $status -eq 75 ] || exit $status
    [ $versuch -eq 3 ] || echo "XWayland did not start, or Orca followed no focus: $WM once more" >&2
done
fehler "XWayland did not start, or Orca followed no focus, in three sessions of $WM"
