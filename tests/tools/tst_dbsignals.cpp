// velmar-db holds SIGINT, SIGTERM and SIGHUP back: each stops a create between two of its steps,
// the half-made file is removed, the tool ends with status 1 within 10 seconds, and the next
// create of the same file goes through at once. An export or an import stops at its first row
// when a signal waits: it writes no file and stores nothing.

#include "DemoDatabase.h"
#include "HeldSignals.h"
#include "SqlProbe.h"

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
    void signalStopsAnExchange_data();
    void signalStopsAnExchange();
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

void TestDbSignals::signalStopsAnExchange_data()
{
    // The command after "velmar-db"; DB, OUT and SHEET stand for the database, the file it would
    // write (named in `out`) and a sheet of one good row.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("message");
    QTest::newRow("export dwca, SIGTERM")
        << QStringList{QStringLiteral("export"), QStringLiteral("dwca"), QStringLiteral("DB"),
                       QStringLiteral("OUT")}
        << QStringLiteral("out.zip") << SIGTERM << QStringLiteral("SIGTERM");
    QTest::newRow("export matrix, SIGINT")
        << QStringList{QStringLiteral("export"),    QStringLiteral("matrix"),   QStringLiteral("DB"),
                       QStringLiteral("-o"),        QStringLiteral("OUT"),      QStringLiteral("--plankton"),
                       QStringLiteral("--measure"), QStringLiteral("abundance")}
        << QStringLiteral("out.csv") << SIGINT << QStringLiteral("SIGINT");
    QTest::newRow("import plankton, SIGHUP")
        << QStringList{QStringLiteral("import"), QStringLiteral("plankton"), QStringLiteral("DB"),
                       QStringLiteral("SHEET")}
        << QStringLiteral("sheet.rejects.csv") << SIGHUP << QStringLiteral("SIGHUP");
}

void TestDbSignals::signalStopsAnExchange()
{
    QFETCH(QStringList, command);
    QFETCH(QString, out);
    QFETCH(int, signalNumber);
    QFETCH(QString, message);
    const DemoDatabase db;
    out = db.dirPath() + u'/' + out;
    const QString sheet = db.dirPath() + QStringLiteral("/sheet.csv");
    // A row the demo's reference lists take: station 32, taxon 10.
    QFile sheetFile(sheet);
    QVERIFY(sheetFile.open(QIODevice::WriteOnly));
    sheetFile.write(
        "station,letter,date,depth_from,depth_to,temperature,salinity,ph,taxon,abundance,biomass\n"
        "32,,2021-05-04,0,10,,,,10,30,0.75\n");
    sheetFile.close();
    command.replaceInStrings(QRegularExpression(QStringLiteral("^DB$")), db.path());
    command.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), out);
    command.replaceInStrings(QRegularExpression(QStringLiteral("^SHEET$")), sheet);
    const auto stored = [&db] {
        return sqlprobe::value(db.params(),
                               QStringLiteral("SELECT (SELECT COUNT(*) FROM STATIONS_P) || '/' || "
                                              "(SELECT COUNT(*) FROM PLANKTON) FROM RDB$DATABASE"))
            .toString();
    };
    const QString before = stored();

    QProcess tool;
    tool.start(QStringLiteral(VELMAR_DB_TOOL), command);
    QVERIFY(tool.waitForStarted());
    // Sent before the tool reaches its rows, the signal waits for the first check between them.
    QVERIFY2(heldsignals::waitUntilHeld(tool, 10000), "velmar-db never held the signals back");
    ::kill(pid_t(tool.processId()), signalNumber);
    QVERIFY2(tool.waitForFinished(10000), "still running 10 s after the signal");
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    const QString error = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("Stopped by ") + message), qPrintable(error));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(!QFile::exists(out));
    QCOMPARE(QDir(db.dirPath()).entryList(QDir::Files).size(), 2); // the database and the sheet
    QCOMPARE(stored(), before);
}

QTEST_GUILESS_MAIN(TestDbSignals)
#include "tst_dbsignals.moc"
