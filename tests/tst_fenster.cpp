// SPDX-License-Identifier: GPL-2.0-or-later
// The window on the offscreen platform: start state, painting, marking, quick pick, info box.
#include "KdeWZugriff.h"
#include "Spielschein.h"

#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The background every free area of the window must show, and the palette's Window colour.
const QColor HINTERGRUND(250, 250, 200);

// What the window shows on the screen, including fields repainted one at a time.
QImage Bildschirm(QWidget &w)
{
    // Reads what the window has actually put on the screen, so leftovers of partial repaints show
    // up; Gemalt() instead renders the whole widget afresh, and comparing the two finds stale
    // pixels.
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Gemalt(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool istRot(QRgb p)
{
    // Thresholds leave room for the shades of anti-aliased red ink.
    return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
}

int RotePixel(const QImage &bild, const QRect &rechteck)
{
    int anzahl = 0;
    // QRect's bottom() and right() are inclusive, so every pixel of the rectangle is counted.
    for (int y = rechteck.top(); y <= rechteck.bottom(); ++y)
        for (int x = rechteck.left(); x <= rechteck.right(); ++x)
            anzahl += istRot(bild.pixel(x, y));
    return anzahl;
}

// The cross's strokes reach the corners of the square, where neither number nor outline is.
bool HatKreuz(const QImage &bild, int block, int zahl)
{
    // All four points seven pixels diagonally from m must be pure black; a single other colour
    // means no cross.
    const QPoint m(FeldXk[block][zahl], FeldYk[block][zahl]);
    for (const QPoint d : { QPoint(-7, -7), QPoint(7, -7), QPoint(-7, 7), QPoint(7, 7) }) {
        if (bild.pixel(m + d) != qRgb(0, 0, 0))
            return false;
    }
    return true;
}

int Kreuze()
{
    int anzahl = 0;
    // Counting starts at 1 for both block and number, so row and column 0 of Kreuz are never
    // counted.
    for (int block = 1; block <= BLOECKE; ++block)
        for (int zahl = 1; zahl <= ZAHLEN; ++zahl)
            anzahl += Kreuz[block][zahl];
    return anzahl;
}

} // namespace

class TestFenster : public QObject
{
    Q_OBJECT

    std::unique_ptr<KdeW> fenster;
    KdeW &w() { return *fenster; }
    // A fresh accessor over the current window; it reaches child widgets and model state the
    // window does not expose.
    KdeWZugriff zugriff() { return { *fenster }; }

    // Press and release are sent separately to the window itself, at window coordinates, with any
    // button.
    void klick(QPoint punkt, Qt::MouseButton taste = Qt::LeftButton)
    {
        QTest::mousePress(&w(), taste, {}, punkt);
        QTest::mouseRelease(&w(), taste, {}, punkt);
    }

private Q_SLOTS:
    void init()
    {
        // Every test function gets a new window; waiting for exposure ensures screen grabs show
        // painted content.
        fenster = NeuesFenster();
        QVERIFY(QTest::qWaitForWindowExposed(fenster.get()));
    }
    // Destroying the window here lets the next init() start from a new one.
    void cleanup() { fenster.reset(); }

    void startzustand();
    void widgets_data();
    void widgets();
    void tabReihenfolge();
    void fensterLaesstSichNichtVergroessern();
    void leererSchein();
    void markiertesFeld();
    void einzelneFelderGleichGanzemBild();
    void textaenderungMaltNichtDenSchein();
    void zuruecksetzen();
    void infoBox();
    void markieren_data();
    void markieren();
    void siebtesKreuzAbgewiesen();
    void alleTasten();
    void doppelklick();
    void statusMeldungVergeht();
    void druckAusserhalbSetztEinsatz();
    void autoTip();
    void autoTipVerwirftHandgemachtes();
    void gleicherStartwertGleicheTipps();
    void schliessenBeendetMitNull();
};

void TestFenster::startzustand()
{
    auto z = zugriff();
    QCOMPARE(w().windowTitle(), QStringLiteral("Lotto Simmulator!"));
    QCOMPARE(w().size(), QSize(780, 550));
    QCOMPARE(w().maximumSize(), QSize(780, 550));
    QCOMPARE(w().palette().color(QPalette::Window), HINTERGRUND);
    QCOMPARE(z.label(1)->text(), QString());
    QCOMPARE(z.label(2)->text(), QString());
    QCOMPARE(z.label(3)->text(), QStringLiteral("ZiehungNr:0"));
    QCOMPARE(z.label(4)->text(), QStringLiteral("Jahre:0"));
    QCOMPARE(z.label(5)->text(), QStringLiteral("Kosten:0.0 DM"));
    QCOMPARE(z.statistik()->count(), 0);
    QCOMPARE(z.tipps()->count(), 0);
    QVERIFY(z.ch1()->isChecked());
    QVERIFY(z.sechsRichtigeStop());
    QVERIFY(!z.boolSechsRichtige());
    QVERIFY(!z.timer()->isActive());
    QVERIFY(!Start);
    QCOMPARE(z.status(), QString());
    QCOMPARE(ZiehungNr, 0u);
    QCOMPARE(Spielkosten, 0.0);
    QVERIFY(z.gewinne() == Gewinne {});
    QCOMPARE(ZyklusZeit, 1);
}

void TestFenster::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometrie");
    QTest::addColumn<QString>("text");
    // The name is the key into the map in widgets(); the text column is compared only for buttons
    // and labels.
    QTest::newRow("status bar") << "statusbar" << QRect(0, 530, 780, 20) << "";
    QTest::newRow("Neuer Spielschein")
        << "neuerSchein" << QRect(20, 490, 160, 30) << "Neuer Spielschein";
    QTest::newRow("Step") << "step" << QRect(190, 490, 80, 30) << "Step";
    QTest::newRow("Start/Stop") << "startStop" << QRect(280, 490, 100, 30) << "Start/Stop";
    QTest::newRow("Info") << "info" << QRect(250, 330, 100, 100) << "Info";
    QTest::newRow("Auto-Tip") << "autoTip" << QRect(250, 450, 100, 30) << "Auto-Tip";
    QTest::newRow("Label1") << "label1" << QRect(390, 355, 170, 30) << "";
    QTest::newRow("Label2") << "label2" << QRect(570, 355, 30, 30) << "";
    QTest::newRow("Label3") << "label3" << QRect(390, 320, 200, 30) << "ZiehungNr:0";
    QTest::newRow("Label4") << "label4" << QRect(600, 320, 160, 30) << "Jahre:0";
    QTest::newRow("Label5") << "label5" << QRect(390, 390, 370, 30) << "Kosten:0.0 DM";
    QTest::newRow("ListBox1") << "statistik" << QRect(390, 425, 370, 95) << "";
    QTest::newRow("ListBox2") << "tipps" << QRect(20, 325, 198, 110) << "";
    QTest::newRow("Ch1") << "ch1" << QRect(20, 445, 200, 30) << "Stop bei 6-Richtige";
}

void TestFenster::widgets()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometrie);
    QFETCH(QString, text);
    auto z = zugriff();
    const QHash<QString, QWidget *> widgets {
        { "statusbar", z.statusbar() },
        { "neuerSchein", z.neuerSchein() },
        { "step", z.step() },
        { "startStop", z.startStop() },
        { "info", z.info() },
        { "autoTip", z.autoTip() },
        { "label1", z.label(1) },
        { "label2", z.label(2) },
        { "label3", z.label(3) },
        { "label4", z.label(4) },
        { "label5", z.label(5) },
        { "statistik", z.statistik() },
        { "tipps", z.tipps() },
        { "ch1", z.ch1() },
    };
    // An unknown name yields null, so a misspelt data row fails here instead of crashing.
    QWidget *widget = widgets.value(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), &w());
    QCOMPARE(widget->geometry(), geometrie);
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->font().family(), QStringLiteral("courier"));
    QCOMPARE(widget->font().pointSize(), 10);
    QCOMPARE(widget->font().weight(), QFont::Bold);
    QVERIFY(!widget->font().italic());
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
}

void TestFenster::tabReihenfolge()
{
    auto z = zugriff();
    const QList<QWidget *> erwartet { z.neuerSchein(), z.step(), z.startStop(), z.info(),
        z.autoTip(), z.statistik(), z.tipps(), z.ch1(), z.schein() };
    QList<QWidget *> kette;
    QWidget *widget = z.neuerSchein();
    do {
        // Only widgets that accept Tab focus enter the chain, so labels and the status bar drop
        // out and the ticket must come last.
        if (widget->focusPolicy() & Qt::TabFocus)
            kette << widget;
        // The walk stops once the chain comes back round to the first button.
        widget = widget->nextInFocusChain();
    } while (widget != z.neuerSchein());
    QCOMPARE(kette, erwartet);
}

void TestFenster::fensterLaesstSichNichtVergroessern()
{
    // The window stays at 780 by 550 even when asked to grow.
    w().resize(1000, 800);
    QCOMPARE(w().size(), QSize(780, 550));
    w().resize(600, 400);
    // Children keep their fixed geometry when the window is asked to shrink.
    QCOMPARE(zugriff().step()->geometry(), QRect(190, 490, 80, 30));
}

void TestFenster::leererSchein()
{
    const QImage bild = Gemalt(w());
    for (int block = 1; block <= BLOECKE; ++block) {
        for (int zahl = 1; zahl <= ZAHLEN; ++zahl) {
            const QRect q = Spielschein::Feldquadrat(block, zahl);
            // Outline on all four sides, white inside, red ink of the number, no cross.
            QCOMPARE(bild.pixel(q.topLeft()), qRgb(0, 0, 0));
            QCOMPARE(bild.pixel(q.bottomRight()), qRgb(0, 0, 0));
            QCOMPARE(bild.pixel(q.center().x(), q.top()), qRgb(0, 0, 0));
            QCOMPARE(bild.pixel(q.left(), q.center().y()), qRgb(0, 0, 0));
            QCOMPARE(bild.pixel(q.topLeft() + QPoint(2, 2)), qRgb(255, 255, 255));
            QCOMPARE(bild.pixel(q.bottomRight() - QPoint(2, 2)), qRgb(255, 255, 255));
            // adjusted(1, 1, -1, -1) leaves out the black outline; more than ten red pixels inside
            // mean the number was drawn.
            QVERIFY2(RotePixel(bild, q.adjusted(1, 1, -1, -1)) > 10,
                qPrintable(QStringLiteral("no number in block %1 field %2").arg(block).arg(zahl)));
            QVERIFY(!HatKreuz(bild, block, zahl));
        }
    }
    // Background between blocks, between the rows of blocks and below the sheet.
    for (const QPoint p : { QPoint(165, 30), QPoint(30, 165), QPoint(5, 5), QPoint(700, 315) })
        QCOMPARE(bild.pixel(p), HINTERGRUND.rgb());
    // One-digit numbers are drawn further left so that both kinds sit in the square's middle.
    const QRect neun = Spielschein::Feldquadrat(1, 9);
    const QRect zehn = Spielschein::Feldquadrat(1, 10);
    // Only the square minus its right 11 (for 9) or 12 (for 10) pixel columns is searched, so ink
    // must reach the left part for both kinds of number.
    QVERIFY(RotePixel(bild, neun.adjusted(1, 1, -11, -1)) > 0);
    QVERIFY(RotePixel(bild, zehn.adjusted(1, 1, -12, -1)) > 0);
}

void TestFenster::markiertesFeld()
{
    klick(Mitte(3, 17));
    const QImage bild = Gemalt(w());
    QVERIFY(HatKreuz(bild, 3, 17));
    QVERIFY(RotePixel(bild, Spielschein::Feldquadrat(3, 17)) > 10); // the number stays visible
    QVERIFY(!HatKreuz(bild, 3, 16));
    // A point eight pixels above the field's middle stays white: the cross does not cover the
    // whole square.
    QCOMPARE(bild.pixel(Mitte(3, 17) + QPoint(1, -8)), qRgb(255, 255, 255));
    // After the click's partial repaint, the screen must match a full paint of the ticket area.
    QCOMPARE(Bildschirm(w()).copy(Spielschein::BEREICH), bild.copy(Spielschein::BEREICH));
}

// Presses repaint single fields; what the screen then shows must equal one paint of the whole
// sheet, and every field must paint inside its own square.
void TestFenster::einzelneFelderGleichGanzemBild()
{
    for (int block = 1; block <= BLOECKE; ++block)
        for (int zahl : { 1, 7, 9, 10, 25, 49 })
            klick(Mitte(block, zahl));
    klick(Mitte(2, 25)); // and one taken back again
    // Ten blocks with six presses each give 60 marks, and the second press on block 2 number 25
    // removes one: 59.
    QCOMPARE(Kreuze(), 59);

    const QImage ganz = Gemalt(w());
    QCOMPARE(Bildschirm(w()).copy(Spielschein::BEREICH), ganz.copy(Spielschein::BEREICH));

    QImage einzeln(ganz.size(), QImage::Format_RGB32);
    // Between the squares this image keeps the background, so the comparison also fails if the
    // full paint puts anything outside the squares.
    einzeln.fill(HINTERGRUND);
    for (int block = 1; block <= BLOECKE; ++block) {
        for (int zahl = 1; zahl <= ZAHLEN; ++zahl) {
            const QRect q = Spielschein::Feldquadrat(block, zahl);
            // Each field is rendered alone, clipped to its square, with the window background
            // under it.
            w().render(&einzeln, q.topLeft(), QRegion(q), QWidget::DrawWindowBackground);
        }
    }
    QCOMPARE(einzeln.copy(Spielschein::BEREICH), ganz.copy(Spielschein::BEREICH));
}

namespace {
struct Malbereiche : QObject
{
    QRegion gemalt;
    // Collects the union of every region the window is asked to paint; returning false lets the
    // paint go ahead.
    bool eventFilter(QObject *, QEvent *ereignis) override
    {
        if (ereignis->type() == QEvent::Paint)
            gemalt += static_cast<QPaintEvent *>(ereignis)->region();
        return false;
    }
};
} // namespace

// Labels, lists and the status line are see-through: a change of their text makes the window
// paint behind them, and only there.
void TestFenster::textaenderungMaltNichtDenSchein()
{
    Malbereiche bereiche;
    // Installed on the window only, so paints of child widgets are not collected.
    w().installEventFilter(&bereiche);
    const QRect label3 = zugriff().label(3)->geometry();
    klick(Mitte(1, 1));
    zugriff().step()->click();
    // Once the new texts are painted, nothing the window was asked to paint before is pending.
    QVERIFY(Warten([&] { return bereiche.gemalt.intersects(label3); }));
    // Cleared so the second Step's paint requests are checked on their own.
    bereiche.gemalt = {};
    zugriff().step()->click();
    QVERIFY(Warten([&] { return bereiche.gemalt.intersects(label3); }));
    // The ticket area must not be among the regions painted for the new texts.
    QVERIFY(!bereiche.gemalt.intersects(Spielschein::BEREICH));
}

void TestFenster::zuruecksetzen()
{
    auto z = zugriff();
    klick(Mitte(1, 1));
    klick(Mitte(6, 49));
    z.ch1()->click();
    QVERIFY(!z.sechsRichtigeStop());
    z.step()->click();
    z.startStop()->click();
    QVERIFY(z.timer()->isActive());
    // gewinne() gives writable access, so a count is set by hand to check that the reset clears
    // it.
    z.gewinne().vierRichtige = 3;
    z.boolSechsRichtige() = true;
    const QString status = z.status();
    const QString ziehung = z.label(1)->text();
    QVERIFY(!ziehung.isEmpty());
    // The bonus number of the last draw, kept to check that the reset leaves it as it was.
    const signed char zusatz = GezogeneZahl[7];

    // The reset is called directly, not through a button.
    w().LottoScheinZeichnen();

    QVERIFY(!z.timer()->isActive());
    QVERIFY(!Start);
    QCOMPARE(Kreuze(), 0);
    QCOMPARE(ZaehlerKreuze[1], 0);
    QCOMPARE(AnzahlTipBloecke, 0);
    QCOMPARE(Spielkosten, 0.0);
    QCOMPARE(Kosten, 0.0);
    QVERIFY(Zinseszins == Erweitert());
    QCOMPARE(ZiehungNr, 0u);
    QCOMPARE(Jahre, 0.0);
    QVERIFY(z.gewinne() == Gewinne {});
    QCOMPARE(z.statistik()->count(), 0);
    QCOMPARE(z.tipps()->count(), 0);
    QCOMPARE(z.label(1)->text(), QString());
    QCOMPARE(z.label(3)->text(), QStringLiteral("ZiehungNr:0"));
    QCOMPARE(z.label(5)->text(), QStringLiteral("Kosten:0.0 DM"));
    // Left alone: the status line, the jackpot-stop setting, the six flag and the last draw.
    QCOMPARE(z.status(), status);
    QVERIFY(!z.ch1()->isChecked());
    QVERIFY(!z.sechsRichtigeStop());
    QVERIFY(z.boolSechsRichtige());
    QCOMPARE(GezogeneZahl[7], zusatz);
    // The cross must be gone from the screen, not only from Kreuz.
    QVERIFY(!HatKreuz(Bildschirm(w()), 1, 1));
}

void TestFenster::infoBox()
{
    QString titel, text;
    QStringList knoepfe;
    bool standard = false;
    // click() blocks in the box's modal loop, so a zero-time timer set before it runs inside that
    // loop and can inspect the open box.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &w());
        titel = box->windowTitle();
        text = box->text();
        for (QAbstractButton *knopf : box->buttons())
            knoepfe << knopf->text();
        standard = box->defaultButton() == box->buttons().value(0);
        // Return triggers the default button, which closes the box and lets click() return.
        QTest::keyClick(box, Qt::Key_Return);
    });
    const Gewinne vorher = zugriff().gewinne();
    zugriff().info()->click();
    QVERIFY(titel.startsWith(QStringLiteral("eMail:")) && titel.contains('@'));
    QVERIFY(!titel.contains(' '));
    QCOMPARE(text,
        QStringLiteral("Ich bin arm geblieben und Sie können das auch.\n"
                       "               Mit Lotto! "));
    // Pins every space: 46 characters of the first sentence, the newline, 15 spaces, "Mit Lotto!"
    // and a trailing space make 73.
    QCOMPARE(text.size(), 73);
    // The button's text includes the mnemonic ampersand.
    QCOMPARE(knoepfe, QStringList { QStringLiteral("&OK") });
    QVERIFY(standard);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(zugriff().gewinne() == vorher);
    // Closing the box changes neither the winnings nor the draw count.
    QCOMPARE(ZiehungNr, 0u);
}

void TestFenster::markieren_data()
{
    QTest::addColumn<QPoint>("punkt");
    QTest::addColumn<int>("block"); // 0: nothing hit
    QTest::addColumn<int>("zahl");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("block 1 number 1") << QPoint(30, 30) << 1 << 1 << "BlockNr: 1, Zahl: 1";
    // Block 1 number 1 answers to x from 22 to 38 inclusive; the next rows check one pixel past
    // each edge.
    QTest::newRow("left border of the zone") << QPoint(22, 30) << 1 << 1 << "BlockNr: 1, Zahl: 1";
    QTest::newRow("corner of the zone") << QPoint(38, 38) << 1 << 1 << "BlockNr: 1, Zahl: 1";
    QTest::newRow("just left of the zone") << QPoint(21, 30) << 0 << 0 << "";
    QTest::newRow("just right of the zone") << QPoint(39, 30) << 0 << 0 << "";
    // Numbers are right-aligned in two places, so two-digit values leave no space after the colon.
    QTest::newRow("block 10 number 49") << QPoint(750, 300) << 10 << 49 << "BlockNr:10, Zahl:49";
    QTest::newRow("between blocks") << QPoint(165, 100) << 0 << 0 << "";
}

void TestFenster::markieren()
{
    QFETCH(QPoint, punkt);
    QFETCH(int, block);
    QFETCH(int, zahl);
    QFETCH(QString, meldung);
    klick(punkt);
    QCOMPARE(zugriff().status(), meldung);
    QCOMPARE(Kreuze(), block ? 1 : 0);
    QCOMPARE(AnzahlTipBloecke, block ? 1 : 0);
    // The stake is 2.5 after any press on the window and grows by 1.5 for each block with a mark:
    // one block gives 4.0.
    QCOMPARE(Spielkosten, block ? 4.0 : 2.5);
    if (!block)
        return;
    QVERIFY(Kreuz[block][zahl]);
    QCOMPARE(ZaehlerKreuze[block], 1);
    // The cross must be on the screen right after the press, not only in the model.
    QVERIFY(HatKreuz(Bildschirm(w()), block, zahl));

    // A second press takes the mark back and repaints the field as it was.
    klick(punkt);
    QVERIFY(!Kreuz[block][zahl]);
    QCOMPARE(ZaehlerKreuze[block], 0);
    QCOMPARE(AnzahlTipBloecke, 0);
    QCOMPARE(Spielkosten, 2.5);
    const QImage bildschirm = Bildschirm(w());
    QVERIFY(!HatKreuz(bildschirm, block, zahl));
    // After the unmark, the repainted field must match a full paint of the ticket area.
    QCOMPARE(bildschirm.copy(Spielschein::BEREICH), Gemalt(w()).copy(Spielschein::BEREICH));
}

void TestFenster::siebtesKreuzAbgewiesen()
{
    for (int zahl = 1; zahl <= 6; ++zahl)
        klick(Mitte(5, zahl));
    QCOMPARE(ZaehlerKreuze[5], 6);
    klick(Mitte(5, 49));
    QVERIFY(!Kreuz[5][49]);
    QCOMPARE(ZaehlerKreuze[5], 6);
    // The refused press still shows its field message.
    QCOMPARE(zugriff().status(), QStringLiteral("BlockNr: 5, Zahl:49"));
    QVERIFY(!HatKreuz(Bildschirm(w()), 5, 49));
    // Other blocks are not limited by it.
    klick(Mitte(4, 49));
    QVERIFY(Kreuz[4][49]);
    // Two blocks with marks: 2.5 + 2 × 1.5 = 5.5.
    QCOMPARE(Spielkosten, 5.5);
    // After one of the six is taken back the seventh field can be marked.
    klick(Mitte(5, 3));
    klick(Mitte(5, 49));
    QVERIFY(Kreuz[5][49]);
    QVERIFY(!Kreuz[5][3]);
    QCOMPARE(ZaehlerKreuze[5], 6);
}

void TestFenster::alleTasten()
{
    // Right and middle buttons toggle a field just as the left one does.
    klick(Mitte(2, 2), Qt::RightButton);
    klick(Mitte(2, 3), Qt::MiddleButton);
    QVERIFY(Kreuz[2][2] && Kreuz[2][3]);
    klick(Mitte(2, 2), Qt::MiddleButton);
    klick(Mitte(2, 3), Qt::RightButton);
    QVERIFY(!Kreuz[2][2] && !Kreuz[2][3]);
    QCOMPARE(ZaehlerKreuze[2], 0);
}

void TestFenster::doppelklick()
{
    const QPoint p = Mitte(7, 20);
    QTest::mousePress(&w(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(&w(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(&w(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(&w(), Qt::LeftButton, {}, p);
    // A press and release, then a double-click and release: the field must end unmarked with a
    // count of 0.
    QVERIFY(!Kreuz[7][20]);
    QCOMPARE(ZaehlerKreuze[7], 0);
    QVERIFY(!HatKreuz(Bildschirm(w()), 7, 20));
}

void TestFenster::statusMeldungVergeht()
{
    auto z = zugriff();
    klick(Mitte(1, 1));
    z.step()->click();
    // After a Step with a mark, the status line shows the capital line.
    QVERIFY(z.status().startsWith(QStringLiteral("Kapital")));
    // The field message replaces the capital line for a second (the status bar's coarse timer:
    // 950 to 1050 ms by its own clock; the bound leaves room for that clock's lag), and nothing
    // comes back.
    QElapsedTimer seit;
    seit.start();
    klick(Mitte(1, 2));
    QCOMPARE(z.status(), QStringLiteral("BlockNr: 1, Zahl: 2"));
    const qint64 weg = MeldungWeg(z.statusbar(), seit, 1100);
    // A lower bound of 750 ms fails if the message vanishes early.
    QVERIFY2(weg >= 750, qPrintable(QStringLiteral("gone after %1 ms").arg(weg)));
}

void TestFenster::druckAusserhalbSetztEinsatz()
{
    QCOMPARE(Spielkosten, 0.0);
    // A press outside the ticket sets the base stake of 2.5 but adds no block.
    klick(QPoint(500, 470), Qt::RightButton); // on the window, below the sheet
    QCOMPARE(Spielkosten, 2.5);
    QCOMPARE(AnzahlTipBloecke, 0);
    for (int block = 1; block <= BLOECKE; ++block)
        klick(Mitte(block, block));
    // Ten blocks with one mark each: 2.5 + 10 × 1.5 = 17.5.
    QCOMPARE(Spielkosten, 17.5);
    QCOMPARE(AnzahlTipBloecke, 10);
    // Presses on labels reach the window too.
    QTest::mouseClick(zugriff().label(5), Qt::LeftButton);
    // A click on a label leaves the stake as it was.
    QCOMPARE(Spielkosten, 17.5);
}

void TestFenster::autoTip()
{
    auto z = zugriff();
    z.step()->click();
    z.autoTip()->click();
    QCOMPARE(AnzahlTipBloecke, 10);
    QCOMPARE(Spielkosten, 17.5);
    QCOMPARE(Kreuze(), 60);
    // After a Step and a quick pick, the draw count, costs, winnings and tip list are all still
    // zero.
    QCOMPARE(ZiehungNr, 0u);
    QCOMPARE(Kosten, 0.0);
    QVERIFY(z.gewinne() == Gewinne {});
    QCOMPARE(z.label(3)->text(), QStringLiteral("ZiehungNr:0"));
    QCOMPARE(z.tipps()->count(), 0);
    const QImage bildschirm = Bildschirm(w());
    int gemalt = 0;
    for (int block = 1; block <= BLOECKE; ++block) {
        QCOMPARE(ZaehlerKreuze[block], 6);
        for (int zahl = 1; zahl <= ZAHLEN; ++zahl) {
            QCOMPARE(HatKreuz(bildschirm, block, zahl), Kreuz[block][zahl]);
            gemalt += HatKreuz(bildschirm, block, zahl);
        }
    }
    // Ten blocks with six crosses each must give 60 crosses on the screen.
    QCOMPARE(gemalt, 60);

    // Marked by quick pick, taken back by hand; a seventh is refused.
    int erste = 1;
    // erste is the lowest marked number of block 1, frei the lowest unmarked one; with six marks
    // each loop ends within 1 to 49.
    while (!Kreuz[1][erste])
        ++erste;
    int frei = 1;
    while (Kreuz[1][frei])
        ++frei;
    klick(Mitte(1, frei));
    // The press on the free number is refused, because block 1 already holds six.
    QVERIFY(!Kreuz[1][frei]);
    klick(Mitte(1, erste));
    QVERIFY(!Kreuz[1][erste]);
    QCOMPARE(ZaehlerKreuze[1], 5);

    // The next draw books the stake of ten blocks.
    z.step()->click();
    // Block 1 with five marks still counts, so the draw books the full stake of ten blocks.
    QCOMPARE(Kosten, 17.5);
}

void TestFenster::autoTipVerwirftHandgemachtes()
{
    klick(Mitte(3, 3));
    klick(Mitte(3, 4));
    klick(Mitte(9, 44));
    zugriff().autoTip()->click();
    // The three hand marks are replaced: each block holds exactly six, 60 in all.
    QCOMPARE(Kreuze(), 60);
    for (int block = 1; block <= BLOECKE; ++block)
        QCOMPARE(ZaehlerKreuze[block], 6);
    // New ticket: empty, stake zero until the next press.
    zugriff().neuerSchein()->click();
    QCOMPARE(Kreuze(), 0);
    QCOMPARE(Spielkosten, 0.0);
    QVERIFY(!HatKreuz(Bildschirm(w()), 3, 3));
}

void TestFenster::gleicherStartwertGleicheTipps()
{
    // The same seed before each quick pick and Step must give the same crosses and the same draw.
    Zufall.saeen(1796655840 + 314159);
    zugriff().autoTip()->click();
    zugriff().step()->click();
    bool erste[11][50];
    // Kreuz is copied whole, row 0 and column 0 included, so memcmp compares every entry.
    std::memcpy(erste, Kreuz, sizeof erste);
    const QString ziehung = zugriff().label(1)->text();

    Zufall.saeen(1796655840 + 314159);
    zugriff().autoTip()->click();
    zugriff().step()->click();
    QVERIFY(std::memcmp(erste, Kreuz, sizeof erste) == 0);
    QCOMPARE(zugriff().label(1)->text(), ziehung);
}

void TestFenster::schliessenBeendetMitNull()
{
    // This window is not held by the unique_ptr; the QPointer shows whether it was deleted.
    auto *eigenes = new KdeW; // deletes itself on close, as in the program
    QPointer<KdeW> beobachter(eigenes);
    eigenes->show();
    QVERIFY(QTest::qWaitForWindowExposed(eigenes));
    // With the test's own window gone, this is the only window, and closing it lets exec() return.
    fenster.reset();
    KdeWZugriff { *eigenes }.autoTip()->click();
    // A run is started, so the close comes while draws are running.
    KdeWZugriff { *eigenes }.startStop()->click();
    // Fires 50 ms after exec() starts its event loop.
    QTimer::singleShot(50, eigenes, &QWidget::close);
    QCOMPARE(QApplication::exec(), 0);
    // The window deleted itself once it closed.
    QVERIFY(beobachter.isNull());
}

QTEST_MAIN(TestFenster)
#include "tst_fenster.moc"
