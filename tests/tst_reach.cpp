// A title bar dragged anywhere stays where it can be taken hold of again, on
// the monitor under the pointer; one on no monitor is out of reach.
#include "forms/reach.h"

#include <QTest>

namespace {
// Two monitors side by side with their tops aligned; the second is only 1024 high, so points right
// of x 1920 and below 1024 are on no monitor.
const QList<QRect> kMonitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
// The bar sits 3,3 inside the window, so each kept window position is 3 less than its bar position
// on both axes.
const QRect kBar(3, 3, 250, 18); // in the window
} // namespace

class TestReach : public QObject {
    Q_OBJECT

private slots:
    void keptReachable_data() {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("kept");
        QTest::newRow("within a monitor")
            << QPoint(100, 100) << QPoint(140, 110) << QPoint(100, 100);
        // x 1877 puts the bar at 1880..2130, leaving 40 px left of 1920; y 1059 puts it at
        // 1062..1080, its whole height on screen.
        QTest::newRow("past the bottom right corner")
            << QPoint(1916, 1076) << QPoint(1919, 1079) << QPoint(1920 - 40 - 3, 1080 - 18 - 3);
        // x -213 leaves the bar at -210..40, so 40 px show; y -3 puts its top at 0.
        QTest::newRow("past the top left corner")
            << QPoint(-227, -32) << QPoint(0, 0) << QPoint(40 - 250 - 3, -3);
        QTest::newRow("onto the second monitor")
            << QPoint(2440, 495) << QPoint(2480, 500) << QPoint(2440, 495);
        // Pointer x 2480 picks the second monitor, so y is kept at 1003 and the bar ends at 1024.
        QTest::newRow("below the shorter monitor")
            << QPoint(2440, 1040) << QPoint(2480, 1050) << QPoint(2440, 1024 - 18 - 3);
    }
    void keptReachable() {
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, kept);
        const QPoint at = forms::KeepBarReachable(wanted, kBar, pointer, kMonitors);
        QCOMPARE(at, kept);
        QVERIFY(forms::BarReachable(kBar.translated(at), kMonitors));
    }

    void reachable_data() {
        QTest::addColumn<QRect>("bar");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("on the primary monitor") << QRect(835, 496, 250, 18) << true;
        QTest::newRow("on the second monitor") << QRect(2443, 498, 250, 18) << true;
        QTest::newRow("on no monitor") << QRect(3300, 498, 250, 18) << false;
        QTest::newRow("half above the top") << QRect(835, -9, 250, 18) << false;
        // The bar spans -240..10, so only 10 px are on the monitor.
        QTest::newRow("a sliver across") << QRect(-240, 496, 250, 18) << false;
    }
    void reachable() {
        QFETCH(QRect, bar);
        QFETCH(bool, reachable);
        QCOMPARE(forms::BarReachable(bar, kMonitors), reachable);
    }
};

QTEST_MAIN(TestReach)
#include "tst_reach.moc"
