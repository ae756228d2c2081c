// SPDX-License-Identifier: GPL-2.0-or-later
// Presses keys in GNOME Shell on Wayland as a keyboard does: through mutter's own input, by its
// remote desktop interface, so that the shell and the screen reader, which listens to the
// compositor, see them as a user's. Each line of standard input names keys as xdotool does
// ("Tab", "shift+Tab", "space"); they are pressed in turn and let go the other way round, and
// "ok" printed. The session lasts as long as this program.
const {Gio, GLib} = imports.gi;

const bus = Gio.DBus.session;
const DIENST = 'org.gnome.Mutter.RemoteDesktop';
const rufen = (pfad, schnittstelle, methode, werte) => bus.call_sync(DIENST, pfad, schnittstelle,
    methode, werte, null, Gio.DBusCallFlags.NONE, -1, null);

const [sitzung] = rufen('/org/gnome/Mutter/RemoteDesktop', DIENST, 'CreateSession', null)
    .deep_unpack();
rufen(sitzung, `${DIENST}.Session`, 'Start', null);
const taste = (zeichen, unten) => rufen(sitzung, `${DIENST}.Session`, 'NotifyKeyboardKeysym',
    new GLib.Variant('(ub)', [zeichen, unten]));

// X keysyms of the keys the checks press; a single character stands for itself.
const ZEICHEN = {
    Tab: 0xff09, Return: 0xff0d, Escape: 0xff1b, space: 0x20,
    Left: 0xff51, Up: 0xff52, Right: 0xff53, Down: 0xff54,
    shift: 0xffe1, ctrl: 0xffe3, alt: 0xffe9,
};
const zeichen = name => {
    if (name in ZEICHEN)
        return ZEICHEN[name];
    if (name.length === 1)
        return name.codePointAt(0);
    throw new Error(`no such key: ${name}`);
};

let GioUnix = null;
try {
    GioUnix = imports.gi.GioUnix; // since GLib 2.80
} catch (e) {
}
const Eingabe = GioUnix ? GioUnix.InputStream : Gio.UnixInputStream;
const ein = new Gio.DataInputStream({base_stream: new Eingabe({fd: 0, close_fd: false})});
print('bereit');
for (;;) {
    const [zeile] = ein.read_line_utf8(null);
    if (zeile === null)
        break;
    const tasten = zeile.trim().split('+').map(zeichen);
    tasten.forEach(t => taste(t, true));
    tasten.reverse().forEach(t => taste(t, false));
    print('ok');
}
rufen(sitzung, `${DIENST}.Session`, 'Stop', null);
