// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QAccessible>
#include <QHash>

#include <utility>

// The accessible interfaces of a widget's parts that are no widgets of their own (the ticket's
// fields, a list's lines), by index: each made on first request and registered with Qt, and all
// deleted with the widget's own interface, which holds this.
class Teilzugaenge
{
public:
    Teilzugaenge() = default;
    Teilzugaenge(const Teilzugaenge &) = delete;
    Teilzugaenge &operator=(const Teilzugaenge &) = delete;

    ~Teilzugaenge()
    {
        for (const QAccessible::Id id : std::as_const(ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The part at `index`, made by `machen()` if it has none yet.
    template <class Machen> QAccessibleInterface *Teil(int index, Machen machen) const
    {
        auto gefunden = ids.constFind(index);
        if (gefunden == ids.constEnd())
            gefunden = ids.insert(index, QAccessible::registerAccessibleInterface(machen()));
        return QAccessible::accessibleInterface(*gefunden);
    }

    // The index of a part made here, or -1.
    int Index(const QAccessibleInterface *teil) const
    {
        for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == teil)
                return it.key();
        }
        return -1;
    }

private:
    mutable QHash<int, QAccessible::Id> ids;
};
