// velmar-db holds SIGINT, SIGTERM and SIGHUP back: each stops a create between two of its steps,
// the half-made file is removed, the tool ends with status 1 within 10 seconds, and the next
// create of the same file goes through at once.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fb/Attachment.h>
#include <fb/Error.h>
#include <fb/Statement.h>
#include <fb/Transaction.h>

namespace {

enum class Step
{
    Schema, // the file exists, its schema is being made
    Demo,   // the first demo season is committed
};

bool demoUnderWay(const QString& file)
{
    try {
        fb::ConnectionParams params;
        params.database = file;
        params.password = QStringLiteral("plumbline");
        fb::Attachment db = fb::Attachment::attach(params);
        fb::Transaction read(db, fb::TransactionOptions().setReadOnly(true));
        fb::Statement count(db, read, QStringLiteral("SELECT COUNT(*) FROM SEASONS"));
        return count.execute(read)->at(0).toInt() > 0;
    } catch (const fb::Error&) {
        return false; // the table isn't there yet
    }
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestDbSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalStopsACreate_data();
    void signalStopsACreate();
};

void TestDbSignals::signalStopsACreate_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("SIGTERM while the schema is made") << SIGTERM << Step::Schema << QStringLiteral("SIGTERM");
    QTest::newRow("SIGINT while the demo is made") << SIGINT << Step::Demo << QStringLiteral("SIGINT");
    QTest::newRow("SIGHUP while the demo is made") << SIGHUP << Step::Demo << QStringLiteral("SIGHUP");
}

void TestDbSignals::signalStopsACreate()
{
    QFETCH(int, signalNumber);
    QFETCH(Step, step);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("new.fdb"));
    const QStringList create{QStringLiteral("create"), file, QStringLiteral("--password"),
                             QStringLiteral("plumbline")};

    QProcess tool;
    tool.start(QStringLiteral(VELMAR_DB_TOOL), create + QStringList{QStringLiteral("--demo")});
    QVERIFY(tool.waitForStarted());
    if (step == Step::Schema)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 60000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(demoUnderWay(file), 120000);
    QCOMPARE(tool.state(), QProcess::Running);

    ::kill(pid_t(tool.processId()), signalNumber);
    QVERIFY2(tool.waitForFinished(10000), "still running 10 s after the signal");
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("Stopped by ") + message), qPrintable(error));
    QVERIFY(!QFile::exists(file));

    QProcess again;
    again.start(QStringLiteral(VELMAR_DB_TOOL), create);
    QVERIFY(again.waitForFinished(120000));
    QCOMPARE(again.exitCode(), 0);
    QVERIFY(QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestDbSignals)
#include "tst_dbsignals.moc"
