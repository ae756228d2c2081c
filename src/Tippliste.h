// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QListWidget>

// The ticket's tips, a line per block with tips: ten lines where the list shows seven. Towards
// accessibility clients every line is an item of the list, scrolled into view or not, and the list
// and each line say how many lines there are and which one it is (the object attributes "setsize"
// and "posinset"): a screen reader that counts only the items on screen otherwise tells of fewer
// tips than the ticket holds.
class Tippliste : public QListWidget
{
    Q_OBJECT

public:
    explicit Tippliste(QWidget *eltern);
};
