// What the guardian does after a lock has ended, with no lock and no X
// server: given up only for a lock that cannot be executed or said, before
// it had the display, that it cannot start; every other end is a crash to
// recover from, with a growing pause and then without the picture.
#include "guardian/policy.h"

#include <QTest>

#include <cerrno>

using guardian::LockEnd;
using guardian::NextStep;
using guardian::Policy;

namespace {
LockEnd exited(int status, bool said = true) {
    LockEnd e;
    e.said = e.up = said;
    e.exited = true;
    e.status = status;
    return e;
}
LockEnd signalled(bool up) {
    LockEnd e;
    e.said = e.up = up;
    return e;
}
} // namespace

Q_DECLARE_METATYPE(LockEnd)

class TestPolicy : public QObject {
    Q_OBJECT

private slots:
    void oneEnd_data() {
        QTest::addColumn<LockEnd>("end");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("exitStatus");
        LockEnd quit = exited(0);
        quit.quit = quit.settled = true;
        LockEnd quitThenCrash = signalled(true);
        quitThenCrash.quit = true;
        LockEnd broken = exited(3, false);
        broken.said = broken.broken = true;
        LockEnd brokenTooLate = exited(3);
        brokenTooLate.broken = true; // up first: no longer believed
        QTest::newRow("quit") << quit << int(NextStep::Quit) << 0;
        QTest::newRow("said quit, then crashed") << quitThenCrash << int(NextStep::Restart) << 0;
        QTest::newRow("not found or not executable")
            << exited(127, false) << int(NextStep::GiveUp) << 127;
        QTest::newRow("found, not executable")
            << exited(126, false) << int(NextStep::GiveUp) << 126;
        QTest::newRow("exec: no such file")
            << exited(guardian::ExecFailureStatus(ENOENT), false) << int(NextStep::GiveUp) << 127;
        // Another program holding it open for writing, or using up the
        // user's processes, must not make us let go.
        QTest::newRow("exec: file busy")
            << exited(guardian::ExecFailureStatus(ETXTBSY), false) << int(NextStep::Restart) << 0;
        QTest::newRow("exec: no memory")
            << exited(guardian::ExecFailureStatus(ENOMEM), false) << int(NextStep::Restart) << 0;
        QTest::newRow("cannot start, said before the display")
            << broken << int(NextStep::GiveUp) << 3;
        QTest::newRow("'cannot start' after the display")
            << brokenTooLate << int(NextStep::Restart) << 0;
        QTest::newRow("127 from a lock that was up") << exited(127) << int(NextStep::Restart) << 0;
        // Its X connection killed while its toolkit starts: Qt exits 1 or aborts.
        QTest::newRow("killed before it was up") << exited(1, false) << int(NextStep::Restart) << 0;
        QTest::newRow("aborted before it was up")
            << signalled(false) << int(NextStep::Restart) << 0;
        QTest::newRow("crashed") << signalled(true) << int(NextStep::Restart) << 0;
    }
    void oneEnd() {
        QFETCH(LockEnd, end);
        QFETCH(int, kind);
        QFETCH(int, exitStatus);
        Policy policy;
        const NextStep next = policy.afterEnd(end);
        QCOMPARE(int(next.kind), kind);
        if (kind != NextStep::Restart) QCOMPARE(next.exitStatus, exitStatus);
    }

    // Once a lock has had the display, no end counts as an installation that
    // cannot start: the screen was locked, and stays so.
    void noGivingUpOnceUp() {
        Policy policy;
        QCOMPARE(int(policy.afterEnd(signalled(true)).kind), int(NextStep::Restart));
        LockEnd broken = exited(3, false);
        broken.said = broken.broken = true;
        for (const LockEnd& end : {exited(127, false), exited(126, false), broken})
            QCOMPARE(int(policy.afterEnd(end).kind), int(NextStep::Restart));
    }

    // A lock that keeps dying before its lock sequence ends waits longer each
    // time, and starts without its picture from the fourth on; one that
    // settles is started again at once, and the count begins anew.
    void deathsInARow() {
        Policy policy;
        const int waits[] = {200, 400, 800, 1600, 3200, 5000, 5000};
        for (size_t i = 0; i < std::size(waits); ++i) {
            const NextStep next = policy.afterEnd(signalled(true));
            QCOMPARE(int(next.kind), int(NextStep::Restart));
            QCOMPARE(next.delayMs, waits[i]);
            QCOMPARE(next.plain, i + 1 >= size_t(Policy::kPlainAfterDeaths));
        }
        LockEnd settled = signalled(true);
        settled.settled = true;
        const NextStep next = policy.afterEnd(settled);
        QCOMPARE(next.delayMs, 0);
        QVERIFY(!next.plain);
        QVERIFY(!policy.plain());
    }
};

QTEST_APPLESS_MAIN(TestPolicy)
#include "tst_policy.moc"
