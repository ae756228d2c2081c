// SPDX-License-Identifier: GPL-2.0-or-later
#include "Statistikliste.h"

#include <QAccessible>
#include <QFontInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

// Repaints a changed line from its first changed character onward instead of the whole line, when
// only one line's text changes; any other change drops the cache and takes the usual way.
void Statistikliste::dataChanged(
    const QModelIndex &von, const QModelIndex &bis, const QList<int> &rollen)
{
    const int zeile = von.row();
    // An empty role list means every role may have changed, so it does not count as text only.
    const bool nurText = !rollen.isEmpty()
        && std::all_of(rollen.cbegin(), rollen.cend(),
            [](int rolle) { return rolle == Qt::DisplayRole || rolle == Qt::EditRole; });
    // The row must lie inside gezeigt, which stays empty after a removal or reset until rows are
    // inserted again.
    const bool eineZeile = von == bis && zeile < gezeigt.size() && nurText;
    if (!eineZeile) {
        gezeigt.clear();
        QAbstractItemView::dataChanged(von, bis, rollen);
        return;
    }
    const QString neu = von.data().toString();
    QString &alt = gezeigt[zeile];
    const QRect bereich = visualRect(von);
    // gleich counts the leading characters that the old and new text share.
    const qsizetype gleich
        = std::mismatch(alt.cbegin(), alt.cend(), neu.cbegin(), neu.cend()).first - alt.cbegin();
    // A null entry marks a row not shown since rowsInserted; without a fixed-pitch font and
    // left-to-right layout a character's position cannot be taken from its index, so the whole
    // line is repainted.
    if (alt.isNull() || !QFontInfo(font()).fixedPitch() || layoutDirection() != Qt::LeftToRight) {
        viewport()->update(bereich);
    } else {
        const qreal breite = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
        // The repaint starts one character before the first difference: texts differing from index
        // 22 on, with 8-px characters, start at 21 * 8 = 168 px past the left edge. With gleich 0
        // the offset is negative and the max below clamps it to the whole line.
        const int links = bereich.left() + qFloor(qreal(gleich - 1) * breite);
        viewport()->update(bereich.adjusted(std::max(links - bereich.left(), 0), 0, 0, 0));
    }
    alt = neu;
    // Screen readers hear of the changed line as from any list.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent ereignis(
            this, QAccessibleTableModelChangeEvent::DataChanged);
        ereignis.setFirstRow(zeile);
        ereignis.setLastRow(zeile);
        ereignis.setFirstColumn(von.column());
        ereignis.setLastColumn(von.column());
        QAccessible::updateAccessibility(&ereignis);
    }
}

void Statistikliste::rowsInserted(const QModelIndex &eltern, int von, int bis)
{
    // Fills the cache with null strings for every row, so each row's next change repaints it
    // whole.
    gezeigt = QList<QString>(model()->rowCount());
    QListWidget::rowsInserted(eltern, von, bis);
}

void Statistikliste::rowsAboutToBeRemoved(const QModelIndex &eltern, int von, int bis)
{
    // Cleared before rows go, so no entry outlives its row.
    gezeigt.clear();
    QListWidget::rowsAboutToBeRemoved(eltern, von, bis);
}

void Statistikliste::reset()
{
    gezeigt.clear();
    QListWidget::reset();
}

Statistikzeile::Statistikzeile(QListWidget *liste_, int zeilen_)
    : QStyledItemDelegate(liste_)
    , liste(liste_)
    , zeilen(zeilen_)
{
}

QSize Statistikzeile::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize groesse = QStyledItemDelegate::sizeHint(option, index);
    // Caps each line at the list's contents height divided by zeilen, so that many lines fit
    // without scrolling: 90 px of contents and 5 lines allow at most 18 px.
    groesse.setHeight(std::min(groesse.height(), liste->contentsRect().height() / zeilen));
    return groesse;
}

void Statistikzeile::paint(
    QPainter *maler, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The direct drawing below is only for lines Schlicht accepts; everything else goes to the
    // standard delegate.
    if (!Schlicht(opt)) {
        QStyledItemDelegate::paint(maler, option, index);
        return;
    }
    const Zeilenmass &mass = Mass(opt.font);
    const QStyle *stil = liste->style();
    // The text is inset on each side by the style's focus frame margin plus one pixel.
    const int rand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, liste) + 1;
    const QRect textbereich = opt.rect.adjusted(rand, 0, -rand, 0);
    // A cautious fit test with the font's widest glyph; a line that might not fit goes to the
    // standard delegate, which can elide it.
    if (opt.text.size() * mass.breitestesZeichen > textbereich.width()) {
        QStyledItemDelegate::paint(maler, option, index);
        return;
    }
    // As the style centres the line's height in the line's rectangle.
    const int oben = opt.rect.top() + (opt.rect.height() - mass.hoehe) / 2;
    QPalette::ColorGroup gruppe
        = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // Enabled lines of an inactive window take the palette's inactive colours.
    if (gruppe == QPalette::Normal && !(opt.state & QStyle::State_Active))
        gruppe = QPalette::Inactive;
    maler->save();
    // Clipped to the line's rectangle so no glyph spills into a neighbouring line.
    maler->setClipRect(opt.rect);
    maler->setFont(opt.font);
    maler->setPen(opt.palette.color(gruppe, QPalette::Text));
    // The baseline lies the font's ascent below the top of the centred line.
    maler->drawText(QPointF(textbereich.left(), oben + mass.oberlaenge), opt.text);
    maler->restore();
}

// Fusion, Qt's own style, draws a line of a list in the common way; the delegate's own drawing is
// checked against it.
bool Statistikzeile::Schlicht(const QStyleOptionViewItem &opt) const
{
    const QStyle *stil = liste->style();
    // The list carries a proxy style, so the style underneath it is the one compared.
    if (const auto *stellvertreter = qobject_cast<const QProxyStyle *>(stil))
        stil = stellvertreter->baseStyle();
    if (stil->name() != QLatin1String("fusion"))
        return false;
    constexpr QStyle::State besonders = QStyle::State_Selected | QStyle::State_HasFocus
        | QStyle::State_MouseOver;
    // Any selection, focus or hover, a decoration or check box, another direction or alignment, a
    // background brush or a multi-line text falls back to the style.
    return !(opt.state & besonders) && opt.features == QStyleOptionViewItem::HasDisplay
        && opt.direction == Qt::LeftToRight
        && opt.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter)
        && opt.backgroundBrush.style() == Qt::NoBrush && !opt.text.contains(QChar::LineFeed);
}

// The line's measures, as the style's text layout gives them; taken once per font.
const Statistikzeile::Zeilenmass &Statistikzeile::Mass(const QFont &schrift) const
{
    // A height of 0 marks measures not yet taken; a changed font is measured again.
    if (gemessen.hoehe == 0 || gemessen.schrift != schrift) {
        QTextLayout layout(QStringLiteral("0"), schrift);
        layout.beginLayout();
        QTextLine zeile = layout.createLine();
        // Any width wider than one character keeps the "0" on a single line.
        zeile.setLineWidth(1000);
        layout.endLayout();
        gemessen.schrift = schrift;
        gemessen.hoehe = qRound(zeile.height());
        gemessen.oberlaenge = zeile.ascent();
        gemessen.breitestesZeichen = QFontMetrics(schrift).maxWidth();
    }
    return gemessen;
}
