// velmar-db backup and restore through the engine's backup service, beside the program running
// on the same database: the restored database holds every row of the original and opens in the
// program; restore never replaces a database.

#include "DemoDatabase.h"
#include "RunningProgram.h"
#include "SqlProbe.h"
#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Milliseconds the running program gets to start and show its attachment.
constexpr int StartTimeout = 30000;

// Tables compared row for row between the original and the restored database; each must hold rows
// in the demo database.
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
    // Sorting by the first two columns puts both databases' rows in one order, so equal contents
    // compare equal whatever their storage order.
    return sqlprobe::rows(paramsOf(file), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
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
    // One demo database shared by all three tests, made once in initTestCase.
    std::unique_ptr<DemoDatabase> m_db;
    QTemporaryDir m_scratch;
};

void TestBackup::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // This folder becomes TMPDIR of each program started here.
    QVERIFY(QDir(m_scratch.path()).mkpath(QStringLiteral("tmp")));
    m_db = std::make_unique<DemoDatabase>();
}

void TestBackup::cleanupTestCase()
{
    // Removes the demo database before the scratch folder goes.
    m_db.reset();
}

void TestBackup::roundTripBesideTheRunningProgram()
{
    RunningProgram running(m_db->dirPath(), m_scratch.filePath(QStringLiteral("tmp")));
    // Polls until the engine lists the program's attachment to the database.
    QTRY_VERIFY_WITH_TIMEOUT(running.attachedTo(m_db->path()), StartTimeout);

    const QString backup = m_scratch.filePath(QStringLiteral("collection.fbk"));
    const toolrun::Result saved = toolrun::velmarDb({QStringLiteral("backup"), m_db->path(), backup});
    QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));
    QVERIFY(QFileInfo(backup).size() > 0);
    // The backup ran while the program stayed attached, and it is still attached.
    QVERIFY(running.attachedTo(m_db->path()));

    // The program opens DATA_Velmar.fdb in the folder it starts in, so the restore gets a folder
    // of its own under that name.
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
    running.stop();
    RunningProgram reopened(QFileInfo(restored).path(), m_scratch.filePath(QStringLiteral("tmp")));
    QTRY_VERIFY_WITH_TIMEOUT(reopened.attachedTo(restored), StartTimeout);
}

void TestBackup::restoreNeverReplacesADatabase()
{
    const QString backup = m_scratch.filePath(QStringLiteral("again.fbk"));
    // Makes a fresh backup of the same database to restore over it.
    QCOMPARE(toolrun::velmarDb({QStringLiteral("backup"), m_db->path(), backup}).exitCode, 0);
    // File size and PLANKTON rows are taken first, so a refused restore can be seen to leave the
    // database untouched.
    const qint64 size = QFileInfo(m_db->path()).size();
    const QList<QVariantList> before = allRows(m_db->path(), QStringLiteral("PLANKTON"));

    const toolrun::Result refused = toolrun::velmarDb({QStringLiteral("restore"), backup, m_db->path()});
    // A refusal ends with status 1 and says in stderr that the target already exists.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("already exists")), qPrintable(refused.err));
    QCOMPARE(QFileInfo(m_db->path()).size(), size);
    QVERIFY(allRows(m_db->path(), QStringLiteral("PLANKTON")) == before);
}

void TestBackup::backupOfAMissingDatabaseFails()
{
    const QString backup = m_scratch.filePath(QStringLiteral("missing.fbk"));
    // none.fdb is never made in the scratch folder.
    const toolrun::Result run =
        toolrun::velmarDb({QStringLiteral("backup"), m_scratch.filePath(QStringLiteral("none.fdb")), backup});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.err.isEmpty());
    // A failed backup leaves no backup file behind.
    QVERIFY(!QFile::exists(backup));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
