// A process that holds SIGINT, SIGTERM and SIGHUP back (fb_peer, as the program and velmar-db do)
// ends by its own clean-up on each of them: its unfinished work rolls back and the file is free
// at once for the next attachment. The shutdown deadline ends a process that would never end.

#include "TempDatabase.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <csignal>

using namespace fb;

namespace {

// Each peer runs with the test's own environment minus the FIREBIRD variable.
QProcessEnvironment peerEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    return env;
}

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsAProcessByItsCleanUp_data();
    void signalEndsAProcessByItsCleanUp();
    void deadlineEndsAStuckProcessWithOne();
};

// One row per signal; the name column is the whole text the peer must leave on stderr, compared
// after trimming.
void TestSignals::signalEndsAProcessByItsCleanUp_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGINT") << SIGINT << QStringLiteral("SIGINT");
    QTest::newRow("SIGTERM") << SIGTERM << QStringLiteral("SIGTERM");
    QTest::newRow("SIGHUP") << SIGHUP << QStringLiteral("SIGHUP");
}

// The peer is started on the fresh database with "hold", "1" and "unfinished", the test waits for
// it to print "holding" and then sends the signal. After that it must exit normally with code 0
// and name the signal, and an empty table afterwards shows that nothing the peer wrote stayed
// without a commit.
void TestSignals::signalEndsAProcessByItsCleanUp()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    TempDatabase db(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));"));

    QProcess peer;
    peer.setProcessEnvironment(peerEnvironment());
    peer.start(QStringLiteral(FB_PEER_PATH),
               {db.path(), QStringLiteral("hold"), QStringLiteral("1"), QStringLiteral("unfinished")});
    // Up to 60 s in all for the peer to report that it is holding.
    const QDeadlineTimer started(60000);
    QByteArray out;
    // Output may arrive in several pieces, so it is gathered until "holding" shows up. The wait is
    // clamped to at least 1 ms because a spent deadline gives 0, and a negative timeout would make
    // QProcess wait with no limit.
    while (!out.contains("holding") && peer.waitForReadyRead(int(qMax<qint64>(1, started.remainingTime()))))
        out += peer.readAllStandardOutput();
    QVERIFY2(out.contains("holding"), peer.readAllStandardError().constData());

    ::kill(pid_t(peer.processId()), signalNumber);
    // A process killed outright by the signal would show as CrashExit; NormalExit with code 0
    // means its own handler ended it.
    QVERIFY2(peer.waitForFinished(10000), "still running 10 s after the signal");
    QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(peer.readAllStandardError()).trimmed(), name);

    // The attachment is made only after the peer has finished, so the count sees the database as
    // the peer left it.
    Attachment att = db.attach();
    Transaction read(att);
    Statement count(att, read, QStringLiteral("SELECT COUNT(*) FROM T"));
    QCOMPARE(count.execute(read)->at(0).toInt(), 0);
}

// "-" stands in the database place and "stuck" takes 500. The peer must end by itself, no earlier
// than 500 ms, with code 1 and the deadline message.
void TestSignals::deadlineEndsAStuckProcessWithOne()
{
    QProcess peer;
    peer.setProcessEnvironment(peerEnvironment());
    QElapsedTimer clock;
    clock.start();
    peer.start(QStringLiteral(FB_PEER_PATH),
               {QStringLiteral("-"), QStringLiteral("stuck"), QStringLiteral("500")});
    QVERIFY(peer.waitForFinished(10000));
    // The clock starts before the process does, so startup time counts toward the 500 ms lower
    // bound.
    QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer.exitCode(), 1);
    QVERIFY(peer.readAllStandardError().contains("did not finish in time"));
}

QTEST_GUILESS_MAIN(TestSignals)
#include "tst_signals.moc"
