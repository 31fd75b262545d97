// velmar-db backup and restore through the engine's backup service, beside the program running
// on the same database: the restored database holds every row of the original and opens in the
// program; restore never replaces a database.

#include "DemoDatabase.h"
#include "SqlProbe.h"
#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

constexpr int StartTimeout = 30000;

const QStringList tables{
    QStringLiteral("SEASONS"),    QStringLiteral("STATIONS_P"), QStringLiteral("SAMPLES_PL"),
    QStringLiteral("PLANKTON"),   QStringLiteral("DETAILS_PL"), QStringLiteral("TAXONS_P"),
    QStringLiteral("YEARS"),      QStringLiteral("SAMPLES_BE"), QStringLiteral("BENTHOS"),
    QStringLiteral("TAXONS_B"),   QStringLiteral("SEDIMENTS"),  QStringLiteral("SAMPLERS"),
    QStringLiteral("COORDINATES")};

fb::ConnectionParams paramsOf(const QString& file)
{
    fb::ConnectionParams params;
    params.database = file;
    params.password = QStringLiteral("plumbline");
    return params;
}

QList<QVariantList> allRows(const QString& file, const QString& table)
{
    return sqlprobe::rows(paramsOf(file), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
}

// Whether a process has the database open: the engine lists its attachments with their
// process ids.
bool attachedBy(const QString& file, qint64 pid)
{
    return sqlprobe::value(paramsOf(file),
                           QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SERVER_PID = ?"),
                           {pid})
               .toInt() > 0;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void roundTripBesideTheRunningProgram();
    void restoreNeverReplacesADatabase();
    void backupOfAMissingDatabaseFails();

private:
    // The program on DATA_Velmar.fdb in `folder`, once it has the database open.
    QProcess* startProgram(const QString& folder);
    void stopProgram(QProcess* program);

    std::unique_ptr<DemoDatabase> m_db;
    QTemporaryDir m_scratch;
    QList<QProcess*> m_programs;
};

void TestBackup::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("tmp")));
    m_db = std::make_unique<DemoDatabase>();
}

void TestBackup::cleanupTestCase()
{
    for (QProcess* program : std::as_const(m_programs))
        stopProgram(program);
    qDeleteAll(m_programs);
    m_programs.clear();
    m_db.reset();
}

QProcess* TestBackup::startProgram(const QString& folder)
{
    auto* program = new QProcess;
    m_programs << program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELMAR_DATABASE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Its single-instance registration stays with this suite.
    environment.insert(QStringLiteral("TMPDIR"), m_scratch.filePath(QStringLiteral("tmp")));
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(folder);
    program->setProcessChannelMode(QProcess::MergedChannels);
    program->start(QStringLiteral(VELMAR_PROGRAM), {});
    return program;
}

void TestBackup::stopProgram(QProcess* program)
{
    if (program->state() == QProcess::NotRunning)
        return;
    program->kill();
    program->waitForFinished(10000);
}

void TestBackup::roundTripBesideTheRunningProgram()
{
    QProcess* running = startProgram(m_db->dirPath());
    QTRY_VERIFY_WITH_TIMEOUT(running->state() == QProcess::Running &&
                                 attachedBy(m_db->path(), running->processId()),
                             StartTimeout);

    const QString backup = m_scratch.filePath(QStringLiteral("collection.fbk"));
    const toolrun::Result saved = toolrun::velmarDb({QStringLiteral("backup"), m_db->path(), backup});
    QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));
    QVERIFY(QFileInfo(backup).size() > 0);
    QVERIFY(attachedBy(m_db->path(), running->processId()));

    QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("restored")));
    const QString restored = m_scratch.filePath(QStringLiteral("restored/DATA_Velmar.fdb"));
    const toolrun::Result made = toolrun::velmarDb({QStringLiteral("restore"), backup, restored});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    for (const QString& table : tables) {
        const QList<QVariantList> original = allRows(m_db->path(), table);
        QVERIFY(!original.isEmpty());
        QVERIFY2(allRows(restored, table) == original, qPrintable(table));
    }

    // One program per user and program file: the first leaves before the restored one starts.
    stopProgram(running);
    QProcess* reopened = startProgram(QFileInfo(restored).path());
    QTRY_VERIFY_WITH_TIMEOUT(
        reopened->state() == QProcess::Running && attachedBy(restored, reopened->processId()), StartTimeout);
    stopProgram(reopened);
}

void TestBackup::restoreNeverReplacesADatabase()
{
    const QString backup = m_scratch.filePath(QStringLiteral("again.fbk"));
    QCOMPARE(toolrun::velmarDb({QStringLiteral("backup"), m_db->path(), backup}).exitCode, 0);
    const qint64 size = QFileInfo(m_db->path()).size();
    const QList<QVariantList> before = allRows(m_db->path(), QStringLiteral("PLANKTON"));

    const toolrun::Result refused = toolrun::velmarDb({QStringLiteral("restore"), backup, m_db->path()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("already exists")), qPrintable(refused.err));
    QCOMPARE(QFileInfo(m_db->path()).size(), size);
    QVERIFY(allRows(m_db->path(), QStringLiteral("PLANKTON")) == before);
}

void TestBackup::backupOfAMissingDatabaseFails()
{
    const QString backup = m_scratch.filePath(QStringLiteral("missing.fbk"));
    const toolrun::Result run =
        toolrun::velmarDb({QStringLiteral("backup"), m_scratch.filePath(QStringLiteral("none.fdb")), backup});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.err.isEmpty());
    QVERIFY(!QFile::exists(backup));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
