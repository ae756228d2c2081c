// SPDX-License-Identifier: GPL-2.0-or-later
// What the desktop and screen readers see of the program: icon, desktop file name, and every
// control's text and actions through Qt's accessibility interface.
#include "KdeWZugriff.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QAccessibleInterface *Zugang(QObject *objekt)
{
    return QAccessible::queryAccessibleInterface(objekt);
}

// Does what a screen reader's "press" or "toggle" does.
void Ausloesen(QObject *objekt)
{
    // QVERIFY inside this void helper only returns from the helper. The test is still marked
    // failed, but the caller's next lines run. The helper picks the toggle action when the control
    // offers one, as the check box does, and press otherwise. Checking the chosen name against the
    // offered list makes a control with neither action fail with its real action names printed.
    QAccessibleInterface *zugang = Zugang(objekt);
    QVERIFY(zugang);
    QAccessibleActionInterface *aktionen = zugang->actionInterface();
    QVERIFY(aktionen);
    const QStringList namen = aktionen->actionNames();
    const QString aktion = namen.contains(QAccessibleActionInterface::toggleAction())
        ? QAccessibleActionInterface::toggleAction()
        : QAccessibleActionInterface::pressAction();
    QVERIFY2(namen.contains(aktion), qPrintable(namen.join(',')));
    // A press is shown as an animated click: it takes effect a moment later.
    QSignalSpy klick(qobject_cast<QAbstractButton *>(objekt), &QAbstractButton::clicked);
    aktionen->doAction(aktion);
    // Only a press is waited for, and it must produce exactly one clicked signal. A toggle is
    // checked by the caller straight after doAction.
    if (aktion == QAccessibleActionInterface::pressAction()) {
        Warten([&] { return klick.count() == 1; });
        QCOMPARE(klick.count(), 1);
    }
}

// Closes the info box once it is open.
void InfoBoxSchliessen(QObject *kontext)
{
    // The timer is parented to the context, so it goes with that object if no box ever shows.
    // Every 10 ms it looks for an active modal widget, presses Return on the first one found and
    // then deletes itself. It must be started before the call that opens the box.
    auto *warten = new QTimer(kontext);
    QObject::connect(warten, &QTimer::timeout, warten, [warten] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            QTest::keyClick(box, Qt::Key_Return);
            warten->deleteLater();
        }
    });
    warten->start(10);
}

} // namespace

// Each test slot gets a fresh window from init, with the random source seeded to 5 so every test
// sees the same draws, and cleanup destroys it. fenster owns the window; w and zugriff hand the
// tests a reference and a helper bound to it.
class TestZugang : public QObject
{
    Q_OBJECT

    std::unique_ptr<KdeW> fenster;
    KdeW &w() { return *fenster; }
    KdeWZugriff zugriff() { return { *fenster }; }

private Q_SLOTS:
    void init()
    {
        Zufall.saeen(5);
        fenster = NeuesFenster();
        // Waiting for exposure lets accessibility queries and mouse clicks at window coordinates
        // reach a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(fenster.get()));
    }
    void cleanup() { fenster.reset(); }

    void symbol();
    void texte_data();
    void texte();
    void listen();
    void alleZeilen_data();
    void alleZeilen();
    void spielschein();
    void knoepfeWieMausklick();
    void mitteImLauf();
};

// The icon is rendered at 48 by 48 and every pixel is scanned for pure red; a single red pixel
// passes.
void TestZugang::symbol()
{
    QVERIFY(!w().windowIcon().isNull());
    const QPixmap bild = w().windowIcon().pixmap(48, 48);
    QVERIFY(!bild.isNull());
    // The tip block's paper colour and a red number bar are there.
    const QImage pixel = bild.toImage();
    bool rot = false;
    for (int y = 0; y < pixel.height(); ++y)
        for (int x = 0; x < pixel.width(); ++x)
            rot = rot || pixel.pixelColor(x, y) == QColor(Qt::red);
    QVERIFY(rot);
}

// Each row gives a control key, the accessible name it must report and its role. Labels show zero
// because init makes a window with no draw yet.
void TestZugang::texte_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("rolle");
    QTest::newRow("Neuer Spielschein") << "neuerSchein"
                                       << "Neuer Spielschein" << QAccessible::Button;
    QTest::newRow("Step") << "step"
                          << "Step" << QAccessible::Button;
    QTest::newRow("Start/Stop") << "startStop"
                                << "Start/Stop" << QAccessible::Button;
    QTest::newRow("Info") << "info"
                          << "Info" << QAccessible::Button;
    QTest::newRow("Auto-Tip") << "autoTip"
                              << "Auto-Tip" << QAccessible::Button;
    QTest::newRow("check box") << "ch1"
                               << "Stop bei 6-Richtige" << QAccessible::CheckBox;
    QTest::newRow("Label3") << "label3"
                            << "ZiehungNr:0" << QAccessible::StaticText;
    QTest::newRow("Label4") << "label4"
                            << "Jahre:0" << QAccessible::StaticText;
    QTest::newRow("Label5") << "label5"
                            << "Kosten:0.0 DM" << QAccessible::StaticText;
}

void TestZugang::texte()
{
    QFETCH(QString, widget);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, rolle);
    auto z = zugriff();
    // The hash turns a row's key into its control. An unknown key yields a null pointer from
    // value, which makes the QVERIFY fail.
    const QHash<QString, QWidget *> widgets {
        { "neuerSchein", z.neuerSchein() },
        { "step", z.step() },
        { "startStop", z.startStop() },
        { "info", z.info() },
        { "autoTip", z.autoTip() },
        { "ch1", z.ch1() },
        { "label3", z.label(3) },
        { "label4", z.label(4) },
        { "label5", z.label(5) },
    };
    QAccessibleInterface *zugang = Zugang(widgets.value(widget));
    QVERIFY(zugang);
    QCOMPARE(zugang->role(), rolle);
    QCOMPARE(zugang->text(QAccessible::Name), name);
    // Every control must hang directly under the main window in the accessibility tree, not under
    // some inner widget.
    QVERIFY(zugang->parent() && zugang->parent()->object() == &w());
}

void TestZugang::listen()
{
    auto z = zugriff();
    // Clicking field [2][7] marks 7 in block 2, so after the single Step the ticket list's first
    // line reads " 7 ". The fifth statistics line still shows zero sixes.
    QTest::mouseClick(&w(), Qt::LeftButton, {}, QPoint(FeldXk[2][7], FeldYk[2][7]));
    z.step()->click();
    // The labels and both lists read out what they show after a draw.
    QCOMPARE(Zugang(z.label(3))->text(QAccessible::Name), QStringLiteral("ZiehungNr:      1 "));
    // Label 1 has no fixed text here, so its accessible name is compared with whatever the label
    // shows.
    QCOMPARE(Zugang(z.label(1))->text(QAccessible::Name), z.label(1)->text());
    for (QListWidget *liste : { z.statistik(), z.tipps() }) {
        QAccessibleInterface *zugang = Zugang(liste);
        QVERIFY(zugang);
        QCOMPARE(zugang->role(), QAccessible::List);
        QCOMPARE(zugang->childCount(), liste->count());
        for (int i = 0; i < liste->count(); ++i)
            QCOMPARE(zugang->child(i)->text(QAccessible::Name), liste->item(i)->text());
    }
    QCOMPARE(Zugang(z.tipps())->child(0)->text(QAccessible::Name), QStringLiteral(" 7 "));
    QCOMPARE(Zugang(z.statistik())->child(4)->text(QAccessible::Name),
        QStringLiteral("Anzahl 6  Richtige:      0"));
}

void TestZugang::alleZeilen_data()
{
    QTest::addColumn<int>("bloecke");
    // Ten equals BLOECKE, so the first row fills the ticket by Auto-Tip; the second clicks three
    // blocks by hand.
    QTest::newRow("ten blocks by Auto-Tip") << 10;
    QTest::newRow("three blocks by hand") << 3;
}

// A list tells a screen reader of every line it holds, those scrolled out of sight too: each with
// its text, as a line of the list, and none of them hidden. The ticket's list also says how many
// lines it has and which each is, for screen readers that would count only the lines on screen.
void TestZugang::alleZeilen()
{
    QFETCH(int, bloecke);
    auto z = zugriff();
    if (bloecke == BLOECKE) {
        z.autoTip()->click();
    } else {
        // Block n gets the point Mitte gives for number 2n, e.g. block 3 is clicked at number 6,
        // so each block holds one tip.
        for (int block = 1; block <= bloecke; ++block)
            QTest::mouseClick(&w(), Qt::LeftButton, {}, Mitte(block, 2 * block));
    }
    z.step()->click();
    QCOMPARE(z.tipps()->count(), bloecke);
    // A line counts as out of sight when its item rectangle does not meet the viewport. With ten
    // lines the last one must be scrolled out; with three it must be visible.
    const auto unsichtbar = [](QListWidget *liste, int zeile) {
        return !liste->viewport()->rect().intersects(liste->visualItemRect(liste->item(zeile)));
    };
    QCOMPARE(unsichtbar(z.tipps(), bloecke - 1), bloecke == BLOECKE);
    for (QListWidget *liste : { z.statistik(), z.tipps() }) {
        QAccessibleInterface *zugang = Zugang(liste);
        QCOMPARE(zugang->childCount(), liste->count());
        for (int i = 0; i < liste->count(); ++i) {
            QAccessibleInterface *zeile = zugang->child(i);
            QVERIFY2(zeile, qPrintable(QStringLiteral("no line %1").arg(i)));
            QCOMPARE(zeile->text(QAccessible::Name), liste->item(i)->text());
            QCOMPARE(zeile->role(), QAccessible::ListItem);
            QCOMPARE(zugang->indexOfChild(zeile), i);
            QVERIFY(!zeile->state().invisible);
            // offscreen must match that geometric test exactly. Lines out of sight are reported as
            // offscreen but never as invisible.
            QCOMPARE(bool(zeile->state().offscreen), unsichtbar(liste, i));
        }
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // A missing attributes interface gives an empty hash, so the checks below then fail on an
    // empty value instead of dereferencing null.
    const auto angaben = [](QAccessibleInterface *zugang) {
        QAccessibleAttributesInterface *attribute = zugang->attributesInterface();
        return attribute ? attribute->attributeValue(QAccessible::Attribute::Custom)
                               .value<QHash<QString, QString>>()
                         : QHash<QString, QString> {};
    };
    QAccessibleInterface *tipps = Zugang(z.tipps());
    // setsize is the block count and posinset counts from 1: with three blocks the lines report 1,
    // 2 and 3.
    QCOMPARE(angaben(tipps).value(QStringLiteral("setsize")), QString::number(bloecke));
    for (int i = 0; i < bloecke; ++i) {
        const QHash<QString, QString> zeile = angaben(tipps->child(i));
        QCOMPARE(zeile.value(QStringLiteral("setsize")), QString::number(bloecke));
        QCOMPARE(zeile.value(QStringLiteral("posinset")), QString::number(i + 1));
    }
#endif
}

void TestZugang::spielschein()
{
    QAccessibleInterface *fensterZugang = Zugang(&w());
    QAccessibleInterface *schein = nullptr;
    // Every child is scanned and the last one named "Spielschein" is kept.
    for (int i = 0; i < fensterZugang->childCount(); ++i) {
        if (fensterZugang->child(i)->text(QAccessible::Name) == QStringLiteral("Spielschein"))
            schein = fensterZugang->child(i);
    }
    QVERIFY(schein);
    QCOMPARE(schein->rect().size(), QSize(740, 290));
    QVERIFY(schein->text(QAccessible::Description).contains(QStringLiteral("Nichts angekreuzt")));
    // Three fields of block 3 and number 49 of block 10 are marked. The description lists numbers
    // ascending per block, blocks in order: "Block 3: 5, 12, 33; Block 10: 49."
    for (int zahl : { 33, 5, 12 })
        QTest::mouseClick(&w(), Qt::LeftButton, {}, QPoint(FeldXk[3][zahl], FeldYk[3][zahl]));
    QTest::mouseClick(&w(), Qt::LeftButton, {}, QPoint(FeldXk[10][49], FeldYk[10][49]));
    QVERIFY(Kreuz[3][33]); // presses go through it to the ticket
    QVERIFY2(schein->text(QAccessible::Description)
                 .endsWith(QStringLiteral("Angekreuzt: Block 3: 5, 12, 33; Block 10: 49.")),
        qPrintable(schein->text(QAccessible::Description)));
    // A new ticket clears all marks, and the description returns to its empty text.
    zugriff().neuerSchein()->click();
    QVERIFY(schein->text(QAccessible::Description).contains(QStringLiteral("Nichts angekreuzt")));
}

void TestZugang::knoepfeWieMausklick()
{
    auto z = zugriff();
    // Auto-Tip fills 10 blocks and Step makes draw 1. The first toggle of ch1 unchecks it, so the
    // six stop starts switched on. The second toggle turns the stop back on, and a new ticket
    // resets draws and blocks to zero.
    Ausloesen(z.autoTip());
    QCOMPARE(AnzahlTipBloecke, 10);
    Ausloesen(z.step());
    QCOMPARE(ZiehungNr, 1u);
    QCOMPARE(z.label(3)->text(), QStringLiteral("ZiehungNr:      1 "));
    Ausloesen(z.ch1());
    QVERIFY(!z.ch1()->isChecked());
    QVERIFY(!z.sechsRichtigeStop());
    Ausloesen(z.ch1());
    QVERIFY(z.sechsRichtigeStop());
    Ausloesen(z.neuerSchein());
    QCOMPARE(ZiehungNr, 0u);
    QCOMPARE(AnzahlTipBloecke, 0);

    // The info box opens as from a click and changes nothing.
    InfoBoxSchliessen(this);
    Ausloesen(z.info());
    QCOMPARE(ZiehungNr, 0u);
}

void TestZugang::mitteImLauf()
{
    auto z = zugriff();
    Ausloesen(z.autoTip());
    // The six stop is switched off so the run cannot end early before draw 1040 is reached.
    Ausloesen(z.ch1()); // no stop at a six
    Ausloesen(z.startStop());
    QVERIFY(Start);
    QVERIFY(z.timer()->isActive());
    QVERIFY(Warten([&] { return ZiehungNr >= 1040; }));
    // The jackpot stop can be switched during the run, as by a click.
    Ausloesen(z.ch1());
    QVERIFY(z.sechsRichtigeStop());
    QVERIFY(Start);
    Ausloesen(z.ch1());
    QVERIFY(!z.sechsRichtigeStop());
    // "Step" in the middle of a run ends it with one more draw.
    Ausloesen(z.step());
    QVERIFY(!Start);
    QVERIFY(!z.timer()->isActive());
    QCOMPARE(ZiehungNr % 520, 1u);
    const std::uint64_t nr = ZiehungNr;
    // After Ablaufen(20) the count must be unchanged, showing no draws go on once stopped.
    Ablaufen(20);
    QCOMPARE(ZiehungNr, nr);
    Ausloesen(z.startStop());
    // A restart must add at least 520 draws, and stopping it again must freeze the count.
    QVERIFY(Warten([&] { return ZiehungNr >= nr + 520; }));
    Ausloesen(z.startStop());
    QVERIFY(!Start);
    const std::uint64_t gestoppt = ZiehungNr;
    Ablaufen(20);
    QCOMPARE(ZiehungNr, gestoppt);
    // "Auto-Tip" in a run ends it and starts afresh.
    Ausloesen(z.startStop());
    QVERIFY(Warten([&] { return ZiehungNr > gestoppt; }));
    // Auto-Tip during a run both stops it and sets the draw count back to zero.
    Ausloesen(z.autoTip());
    QVERIFY(!Start);
    QCOMPARE(ZiehungNr, 0u);
}

// QTEST_MAIN creates the application object and runs each private slot as a test, calling init
// before and cleanup after each one.
QTEST_MAIN(TestZugang)
#include "tst_zugang.moc"
