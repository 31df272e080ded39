/*
 * Checks placeChildWindow(area, wanted, open), which puts the window that follows open existing
 * ones on a diagonal cascade of 26-pixel steps and starts over at the origin once the next step
 * would leave the area. A window larger than the area is cut to the area's size, and an empty area
 * gives the wanted size at the origin.
 */
#include "shell/ChildPlacement.h"

#include <QTest>

using qm::shell::placeChildWindow;

// Where new child windows go: a cascade inside the area, started over before a window would leave it.
class TestChildPlacement : public QObject {
    Q_OBJECT
private slots:
    void placement_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<int>("open");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("first") << QSize(1000, 700) << QSize(648, 452) << 0 << QRect(0, 0, 648, 452);
        QTest::newRow("second") << QSize(1000, 700) << QSize(648, 452) << 1 << QRect(26, 26, 648, 452);
        // (700 - 452) / 26 = 9 steps fit: the tenth window starts over.
        QTest::newRow("last step") << QSize(1000, 700) << QSize(648, 452) << 9 << QRect(234, 234, 648, 452);
        // Ten steps would put the bottom at 260 + 452 = 712, past the area's 700, so the window
        // goes back to the origin.
        QTest::newRow("starts over") << QSize(1000, 700) << QSize(648, 452) << 10 << QRect(0, 0, 648, 452);
        // The size is cut to 800x500 and no step fits, so the window stays at the origin whatever
        // open is.
        QTest::newRow("larger than the area")
            << QSize(800, 500) << QSize(1200, 900) << 3 << QRect(0, 0, 800, 500);
        QTest::newRow("no area yet") << QSize() << QSize(640, 420) << 2 << QRect(0, 0, 640, 420);
    }
    void placement() {
        QFETCH(QSize, area);
        QFETCH(QSize, wanted);
        QFETCH(int, open);
        QFETCH(QRect, placed);
        QCOMPARE(placeChildWindow(area, wanted, open), placed);
    }
};

QTEST_GUILESS_MAIN(TestChildPlacement)
#include "tst_childplacement.moc"
