// SPDX-License-Identifier: GPL-2.0-or-later
#include "Tippliste.h"

#include "Teilzugaenge.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <utility>

// Object attributes reach accessibility clients since Qt 6.5; before, screen readers count a list's
// items themselves, all of them.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#define TIPPLISTE_ATTRIBUTE 1
#endif

namespace {

#ifdef TIPPLISTE_ATTRIBUTE
// The "Custom" attributes: passed on to the platform's accessibility bus as they are.
class Mengenangabe : public QAccessibleAttributesInterface
{
public:
    // Reports a single key, Custom, so a client that reads the attribute list asks
    // attributeValue() for that key only.
    QList<QAccessible::Attribute> attributeKeys() const override
    {
        return { QAccessible::Attribute::Custom };
    }

    QVariant attributeValue(QAccessible::Attribute art) const override
    {
        // Any key other than Custom gets an empty QVariant.
        if (art != QAccessible::Attribute::Custom)
            return {};
        // The subclass's pairs are wrapped as a QVariant holding QHash<QString, QString>; an empty
        // hash means no attributes.
        return QVariant::fromValue(Angaben());
    }

protected:
    virtual QHash<QString, QString> Angaben() const = 0;
};
#else
// Without attribute support this empty base keeps both classes' base lists the same, so no other
// code needs a version check.
class Mengenangabe
{
};
#endif

// A line of the list: an item named by its text. One scrolled out of view is offscreen, not
// hidden, and can be read all the same.
class TippzeileZugang : public QAccessibleInterface, public Mengenangabe
{
public:
    // Only the list and the row are kept, not the item, so the line always reads whatever item
    // sits at that row now.
    TippzeileZugang(QListWidget *liste_, int zeile_)
        : liste(liste_)
        , zeile(zeile_)
    {
    }

    // A line whose row is at or past the count after the list shrank, or whose list is gone, is
    // invalid instead of reading a missing item.
    bool isValid() const override { return liste && zeile < liste->count(); }
    QObject *object() const override { return nullptr; }
    // parent() would be null without the list, hence the check before asking it for the window.
    QWindow *window() const override { return liste ? parent()->window() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(liste.data());
    }
    // A line is a leaf: none of the child queries below ever return anything.
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text art) const override
    {
        // Only the Name is answered, and only while valid; every other text kind is empty.
        return art == QAccessible::Name && isValid() ? liste->item(zeile)->text() : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualItemRect() is in viewport coordinates, so the corner is mapped from the viewport,
        // not the list, to the global position accessibility rects need.
        const QRect zeilenrechteck = liste->visualItemRect(liste->item(zeile));
        return { liste->viewport()->mapToGlobal(zeilenrechteck.topLeft()), zeilenrechteck.size() };
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State zustand;
        if (!isValid()) {
            zustand.invalid = true;
            return zustand;
        }
        const QListWidgetItem *eintrag = liste->item(zeile);
        zustand.selectable = liste->selectionMode() != QAbstractItemView::NoSelection;
        zustand.selected = eintrag->isSelected();
        zustand.focusable = true;
        // A current row in a list without keyboard focus is not reported as focused.
        zustand.focused = liste->hasFocus() && liste->currentRow() == zeile;
        // Example: with a viewport 0..99 high and rows 20 high, row 5 at y 100..119 does not meet
        // it and is offscreen while still valid and readable.
        zustand.offscreen = !liste->viewport()->rect().intersects(liste->visualItemRect(eintrag));
        return zustand;
    }

    void *interface_cast(QAccessible::InterfaceType art) override
    {
#ifdef TIPPLISTE_ATTRIBUTE
        if (art == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface *>(this);
#endif
        // Keeps builds without attribute support free of an unused-parameter warning.
        Q_UNUSED(art);
        return nullptr;
    }

protected:
#ifdef TIPPLISTE_ATTRIBUTE
    QHash<QString, QString> Angaben() const override
    {
        if (!isValid())
            return {};
        // posinset is one-based and setsize is the count at the time of asking: row 2 of ten lines
        // gives posinset 3, setsize 10.
        return { { QStringLiteral("posinset"), QString::number(zeile + 1) },
            { QStringLiteral("setsize"),
                QString::number(liste->count()) } };
    }
#endif

private:
    // Goes null when the list is destroyed, which isValid() checks.
    QPointer<QListWidget> liste;
    int zeile;
};

// The list with its lines as children. A line's interface is made on first request and kept for
// its row as long as the list lives: filled anew, the list shows a screen reader the same objects,
// none that went away and came back under a new name.
class TipplisteZugang : public QAccessibleWidget, public Mengenangabe
{
public:
    explicit TipplisteZugang(QListWidget *liste)
        : QAccessibleWidget(liste, QAccessible::List)
    {
    }

    // Children and rows share their index: child i is row i.
    int childCount() const override { return liste()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The bounds check comes first, so no interface is made for a row that does not exist; the
        // lambda runs only on the first request for an index, later calls return the same
        // registered object.
        return zeilen.Teil(index, [&] { return new TippzeileZugang(liste(), index); });
    }

    int indexOfChild(const QAccessibleInterface *kind) const override
    {
        const int index = zeilen.Index(kind);
        // An index recorded for a row the list no longer has yields -1, as does an unknown
        // interface.
        return index < childCount() ? index : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are global; itemAt() works in viewport coordinates.
        const QPoint punkt = liste()->viewport()->mapFromGlobal(QPoint(x, y));
        const QListWidgetItem *eintrag = liste()->itemAt(punkt);
        // The rect check rejects points that map outside the visible viewport, such as over the
        // frame or scroll bars.
        if (!eintrag || !liste()->viewport()->rect().contains(punkt))
            return nullptr;
        return child(liste()->row(eintrag));
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!liste()->hasFocus())
            return nullptr;
        // With no current row, currentRow() is -1 and child() returns null.
        return child(liste()->currentRow());
    }

    void *interface_cast(QAccessible::InterfaceType art) override
    {
#ifdef TIPPLISTE_ATTRIBUTE
        if (art == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface *>(this);
#endif
        // Every other interface type is answered by the widget's own implementation.
        return QAccessibleWidget::interface_cast(art);
    }

protected:
#ifdef TIPPLISTE_ATTRIBUTE
    // The list itself states only how many lines it has.
    QHash<QString, QString> Angaben() const override
    {
        return { { QStringLiteral("setsize"), QString::number(childCount()) } };
    }
#endif

private:
    // widget() is the Tippliste handed to the constructor, a QListWidget, so the cast holds.
    QListWidget *liste() const
    {
        return static_cast<QListWidget *>(widget());
    }

    // Owns the line interfaces; they are deleted with this one.
    Teilzugaenge zeilen;
};

QAccessibleInterface *ZugangFuerTippliste(const QString &klasse, QObject *objekt)
{
    // Only objects of class Tippliste that are widgets get this interface; anything else returns
    // null, leaving it to Qt's other factories.
    if (klasse == QLatin1String("Tippliste") && objekt && objekt->isWidgetType())
        return new TipplisteZugang(static_cast<Tippliste *>(objekt));
    return nullptr;
}

} // namespace

Tippliste::Tippliste(QWidget *eltern)
    : QListWidget(eltern)
{
    // A function-local static is initialised once, so only the first Tippliste installs the
    // factory and later lists do not install it again.
    static const bool fabrik = [] {
        QAccessible::installFactory(ZugangFuerTippliste);
        return true;
    }();
    Q_UNUSED(fabrik);
}
