// The guardian-lock messages: what goes over the socket comes back the same,
// anything else is refused, what a lock said before it ended is read even
// when it ended with words of ours unread, and a socket the other side does
// not read loses nothing.
#include "common/handover.h"

#include <QTest>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

using handover::Message;
using handover::Word;

class TestHandover : public QObject {
    Q_OBJECT

private slots:
    void decode_data() {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("word");
        QTest::addColumn<uint>("value");
        QTest::newRow("plain word") << "settled" << true << int(Word::Settled) << 0u;
        QTest::newRow("the client base") << "up 8388608" << true << int(Word::Up) << 8388608u;
        QTest::newRow("with its window") << "ready 4194305" << true << int(Word::Ready) << 4194305u;
        QTest::newRow("window missing") << "cover" << false << 0 << 0u;
        QTest::newRow("window not a number") << "cover 12x" << false << 0 << 0u;
        QTest::newRow("window too large") << "cover 4294967296" << false << 0 << 0u;
        QTest::newRow("negative window") << "cover -1" << false << 0 << 0u;
        QTest::newRow("word with a window it has not") << "quit 5" << false << 0 << 0u;
        QTest::newRow("unknown word") << "unlock" << false << 0 << 0u;
        QTest::newRow("empty") << "" << false << 0 << 0u;
    }
    void decode() {
        QFETCH(QString, packet);
        QFETCH(bool, valid);
        QFETCH(int, word);
        QFETCH(uint, value);
        Message m;
        QCOMPARE(handover::Decode(packet.toStdString(), &m), valid);
        if (!valid) return;
        QCOMPARE(int(m.word), word);
        QCOMPARE(m.value, value);
        QCOMPARE(QString::fromStdString(handover::Encode(m)), packet);
    }

    // The lock says its last words and ends while a message of the
    // guardian's waits unread: the guardian still reads them, then the end.
    void lastWordsSurviveTheReset() {
        int pair[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
        handover::Channel guardian(pair[0]), lock(pair[1]);
        QVERIFY(guardian.send({Word::Lock})); // unread by the lock
        QVERIFY(lock.send({Word::Ready, 7}));
        QVERIFY(lock.send({Word::Quit}));
        lock.close();
        std::vector<Message> got;
        QVERIFY(!guardian.receive(&got)); // ended
        QCOMPARE(got.size(), size_t(2));
        QVERIFY(got[0] == (Message{Word::Ready, 7}));
        QVERIFY(got[1] == (Message{Word::Quit}));
        QVERIFY(!guardian.send({Word::Lock})); // nobody to tell, no SIGPIPE
    }

    // A lock that does not read (busy, or flooded with requests) fills the
    // socket: what follows waits, the newest of each word, and goes once it
    // reads again; a yield is never lost.
    void fullSocketLosesNothing() {
        int pair[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
        handover::Channel guardian(pair[0]), lock(pair[1]);
        int sent = 0;
        while (!guardian.waiting() && sent < 100000) {
            QVERIFY(guardian.send({Word::Cover, uint32_t(sent)}));
            ++sent;
        }
        QVERIFY(guardian.waiting()); // full
        QVERIFY(guardian.send({Word::Lock}));
        QVERIFY(guardian.send({Word::Lock}));
        QVERIFY(guardian.send({Word::Yield, 42}));
        std::vector<Message> got;
        for (int round = 0; round < 100000 && (guardian.waiting() || got.empty()); ++round) {
            QVERIFY(lock.receive(&got));
            QVERIFY(guardian.flush());
        }
        QVERIFY(lock.receive(&got));
        QVERIFY(!guardian.waiting());
        const auto count = [&](Word w) {
            return std::count_if(got.begin(), got.end(),
                                 [w](const Message& m) { return m.word == w; });
        };
        QCOMPARE(count(Word::Yield), 1);
        QCOMPARE(count(Word::Lock), 1);
        QVERIFY(got.back() == (Message{Word::Yield, 42}));
        QVERIFY(count(Word::Cover) <= sent);
        QVERIFY(std::find(got.begin(), got.end(), Message{Word::Cover, uint32_t(sent - 1)}) !=
                got.end());
    }

    void openWhileNothingWaits() {
        int pair[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
        handover::Channel one(pair[0]), two(pair[1]);
        std::vector<Message> got;
        QVERIFY(one.receive(&got));
        QVERIFY(got.empty());
    }
};

QTEST_APPLESS_MAIN(TestHandover)
#include "tst_handover.moc"
