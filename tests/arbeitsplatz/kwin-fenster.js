// SPDX-License-Identifier: GPL-2.0-or-later
// Prints each window that KWin knows into KWin's log, as "RUNDE<TAB>desktop file<TAB>caption", and
// then "RUNDE<TAB>ende": the desktop file is what Plasma's task manager groups the window by and
// takes its launcher, name and icon from. RUNDE stands for the call's own mark. KWin 5 calls its
// windows clients.
const fenster = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (const f of fenster)
    print("RUNDE\t" + f.desktopFileName + "\t" + f.caption);
print("RUNDE\tende");
