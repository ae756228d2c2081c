// SPDX-License-Identifier: GPL-2.0-or-later
#include "Scheinbedienung.h"

#include "Lottomodell.h"
#include "Spielschein.h"
#include "Teilzugaenge.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

// The ticket as a grid of 35 columns and 14 rows of fields, for moving across block edges.
constexpr int SPALTEN_GESAMT = Spielschein::SPALTEN * Spielschein::BLOECKE_PRO_REIHE;
constexpr int ZEILEN_GESAMT = 2 * Spielschein::SPALTEN;

// Column across the whole ticket: the block's place in its row of blocks times the block width,
// plus the field's column inside the block. With 7 columns a block and 5 blocks a row, as the
// 35-column grid implies, block 3, Zahl 17 gives 2 * 7 + 2 = 16.
int Spalte(int block, int zahl)
{
    return (block - 1) % Spielschein::BLOECKE_PRO_REIHE * Spielschein::SPALTEN
        + (zahl - 1) % Spielschein::SPALTEN;
}

// Row across the ticket, built the same way from the block's row of blocks and the field's row
// inside the block: block 3, Zahl 17 gives 0 * 7 + 2 = 2.
int Zeile(int block, int zahl)
{
    return (block - 1) / Spielschein::BLOECKE_PRO_REIHE * Spielschein::SPALTEN
        + (zahl - 1) / Spielschein::SPALTEN;
}

/* 0 <= spalte < 35; 0 <= zeile < 14 */
std::pair<int, int> Feld(int spalte, int zeile)
{
    // Inverse of Spalte and Zeile: column 16, row 2 gives block 0 * 5 + 2 + 1 = 3 and Zahl 2 * 7 +
    // 2 + 1 = 17.
    const int block = zeile / Spielschein::SPALTEN * Spielschein::BLOECKE_PRO_REIHE
        + spalte / Spielschein::SPALTEN + 1;
    const int zahl
        = zeile % Spielschein::SPALTEN * Spielschein::SPALTEN + spalte % Spielschein::SPALTEN + 1;
    return { block, zahl };
}

// One field towards accessibility clients: a check box named "Block 3, Zahl 17" that toggles as a
// press on it does.
class FeldZugang : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    FeldZugang(Scheinbedienung *schein_, int block_, int zahl_)
        : schein(schein_)
        , block(block_)
        , zahl(zahl_)
    {
    }

    // The QPointer turns null once the ticket widget is destroyed; rect, window and doAction check
    // this before they touch the widget.
    bool isValid() const override { return !schein.isNull(); }
    // No QObject of its own stands behind a field, so its parent and geometry come from the ticket
    // widget.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return isValid() ? parent()->window() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(schein.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text art) const override
    {
        if (art != QAccessible::Name)
            return {};
        return QStringLiteral("Block %1, Zahl %2").arg(block).arg(zahl);
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect feld = Spielschein::Feldquadrat(block, zahl);
        // Feldquadrat is in the window's coordinates, which are those of the ticket's parent, so
        // the square is mapped to global screen coordinates from there.
        return QRect(schein->parentWidget()->mapToGlobal(feld.topLeft()), feld.size());
    }

    QAccessible::Role role() const override { return QAccessible::CheckBox; }

    QAccessible::State state() const override
    {
        QAccessible::State zustand;
        zustand.checkable = true;
        // The checked state is read straight from Kreuz, so it is current at every query;
        // MarkenAbgleichen tells clients when it has changed.
        zustand.checked = Kreuz[block][zahl];
        zustand.focusable = true;
        // Only the field under the ticket's keyboard focus reports focus, and only while the
        // ticket itself holds it.
        zustand.focused = isValid() && schein->hasFocus() && schein->fokusBlock() == block
            && schein->fokusZahl() == zahl;
        return zustand;
    }

    // Only the action interface is offered; any other interface type yields null.
    void *interface_cast(QAccessible::InterfaceType art) override
    {
        return art == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                   : nullptr;
    }

    QStringList actionNames() const override { return { toggleAction() }; }
    QStringList keyBindingsForAction(const QString &aktion) const override
    {
        return aktion == toggleAction() ? QStringList { QStringLiteral("Space") } : QStringList {};
    }
    void doAction(const QString &aktion) override
    {
        // The toggle takes the same way as the Space key: KdeW connects gedrueckt to
        // FeldGedrueckt, which applies the six-a-block limit and reports the new mark through
        // ScheinBeschreiben.
        if (aktion == toggleAction() && isValid())
            Q_EMIT schein->gedrueckt(block, zahl);
    }

private:
    QPointer<Scheinbedienung> schein;
    int block;
    int zahl;
};

// The ticket with its 490 fields as children. Their interfaces are made on first request and
// live as long as the ticket's.
class ScheinZugang : public QAccessibleWidget
{
public:
    explicit ScheinZugang(Scheinbedienung *schein)
        : QAccessibleWidget(schein, QAccessible::Table)
    {
    }

    // One child for each field of every block, numbered block by block.
    int childCount() const override { return BLOECKE * ZAHLEN; }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Index i stands for block i / ZAHLEN + 1 and Zahl i % ZAHLEN + 1: with 49 numbers, index
        // 65 is block 2, Zahl 17.
        return felder.Teil(index,
            [&] { return new FeldZugang(ticket(), index / ZAHLEN + 1, index % ZAHLEN + 1); });
    }

    int indexOfChild(const QAccessibleInterface *kind) const override { return felder.Index(kind); }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Clients ask with screen coordinates, while the field squares are in the window's, so the
        // point is mapped there first. A point between or outside the fields finds no child.
        const QPoint punkt = ticket()->parentWidget()->mapFromGlobal(QPoint(x, y));
        for (int block = 1; block <= BLOECKE; ++block) {
            for (int zahl = 1; zahl <= ZAHLEN; ++zahl) {
                if (Spielschein::Feldquadrat(block, zahl).contains(punkt))
                    return child(Scheinbedienung::Index(block, zahl));
            }
        }
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        // No focused child while the focus is elsewhere, matching what FeldZugang::state reports.
        if (!ticket()->hasFocus())
            return nullptr;
        return child(Scheinbedienung::Index(ticket()->fokusBlock(), ticket()->fokusZahl()));
    }

private:
    Scheinbedienung *ticket() const { return static_cast<Scheinbedienung *>(widget()); }

    Teilzugaenge felder;
};

QAccessibleInterface *ZugangFuerSchein(const QString &klasse, QObject *objekt)
{
    // Qt asks each installed factory by class name; returning null for any other class leaves
    // those objects to other factories and Qt's defaults.
    if (klasse == QLatin1String("Scheinbedienung") && objekt && objekt->isWidgetType())
        return new ScheinZugang(static_cast<Scheinbedienung *>(objekt));
    return nullptr;
}

} // namespace

Scheinbedienung::Scheinbedienung(QWidget *fenster)
    : QWidget(fenster)
{
    // The static's initializer runs once, so the first ticket made installs the factory and later
    // ones do not install it again.
    static const bool fabrik = [] {
        QAccessible::installFactory(ZugangFuerSchein);
        return true;
    }();
    Q_UNUSED(fabrik);
    // The widget lies over the painted ticket, so its focus frame and the fields' accessible
    // geometry line up with what the window draws.
    setGeometry(Spielschein::BEREICH);
    // Presses go through to the window, which paints the ticket and hit-tests them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tab only: mouse presses pass through this widget, so focus by click could not apply.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Spielschein"));
}

QRect Scheinbedienung::Fokusquadrat() const
{
    // The focused field's square, moved from window coordinates into this widget's.
    return Spielschein::Feldquadrat(block, zahl).translated(-pos());
}

// Only with the focus, and only inside the focused field's square: without it, the ticket looks
// exactly as the window paints it.
void Scheinbedienung::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter maler(this);
    maler.setPen(QPen(QColor(0, 80, 220), 2));
    maler.setBrush(Qt::NoBrush);
    // Inside the black outline, around the number.
    maler.drawRect(Fokusquadrat().adjusted(2, 2, -2, -2));
}

void Scheinbedienung::keyPressEvent(QKeyEvent *ereignis)
{
    int spalte = Spalte(block, zahl);
    int zeile = Zeile(block, zahl);
    // Arrow keys move within the whole 35 × 14 grid, so Right from a block's last column enters
    // the next block; at the ticket's edges the position is clamped, not wrapped.
    switch (ereignis->key()) {
    case Qt::Key_Left:
        spalte = std::max(spalte - 1, 0);
        break;
    case Qt::Key_Right:
        spalte = std::min(spalte + 1, SPALTEN_GESAMT - 1);
        break;
    case Qt::Key_Up:
        zeile = std::max(zeile - 1, 0);
        break;
    case Qt::Key_Down:
        zeile = std::min(zeile + 1, ZEILEN_GESAMT - 1);
        break;
    case Qt::Key_Space:
        // Space presses the focused field just as a click or the accessible toggle does.
        Q_EMIT gedrueckt(block, zahl);
        return;
    default:
        // Other keys get QWidget's default handling, which passes them on to the parent.
        QWidget::keyPressEvent(ereignis);
        return;
    }
    const auto [neuerBlock, neueZahl] = Feld(spalte, zeile);
    FokusSetzen(neuerBlock, neueZahl);
}

void Scheinbedienung::FokusSetzen(int neuerBlock, int neueZahl)
{
    // A clamped move at an edge yields the same field; returning here spares a repaint and a
    // repeated focus report.
    if (neuerBlock == block && neueZahl == zahl)
        return;
    // The old square is repainted before the focus moves, so its frame disappears, and the new one
    // after, so its frame appears.
    update(Fokusquadrat());
    block = neuerBlock;
    zahl = neueZahl;
    update(Fokusquadrat());
    FokusMelden();
}

void Scheinbedienung::FokusMelden()
{
    // Nothing is reported while no accessibility client is active.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent fokus(this, QAccessible::Focus);
    // The event names the field as a child of the ticket, so clients follow the focus field by
    // field rather than only to the ticket.
    fokus.setChild(Index(block, zahl));
    QAccessible::updateAccessibility(&fokus);
}

void Scheinbedienung::focusInEvent(QFocusEvent *ereignis)
{
    QWidget::focusInEvent(ereignis);
    // paintEvent draws the frame only with focus, so gaining or losing it repaints just the
    // focused square.
    update(Fokusquadrat());
    FokusMelden();
}

void Scheinbedienung::focusOutEvent(QFocusEvent *ereignis)
{
    QWidget::focusOutEvent(ereignis);
    update(Fokusquadrat());
}

void Scheinbedienung::MarkenAbgleichen()
{
    for (int feldBlock = 1; feldBlock <= BLOECKE; ++feldBlock) {
        for (int feldZahl = 1; feldZahl <= ZAHLEN; ++feldZahl) {
            // gemeldeteKreuze holds the marks as last reported; only fields whose mark now differs
            // from Kreuz cause an event.
            bool &gemeldet = gemeldeteKreuze[feldBlock][feldZahl];
            if (gemeldet == Kreuz[feldBlock][feldZahl])
                continue;
            // Updated even with no client active, so a client that starts later is not sent
            // changes from before it.
            gemeldet = Kreuz[feldBlock][feldZahl];
            if (!QAccessible::isActive())
                continue;
            QAccessible::State geaendert;
            // In a state change event the set flags name the states that changed, not their new
            // values; clients read the value from FeldZugang::state.
            geaendert.checked = true;
            QAccessibleStateChangeEvent ereignis(this, geaendert);
            ereignis.setChild(Index(feldBlock, feldZahl));
            QAccessible::updateAccessibility(&ereignis);
        }
    }
}
