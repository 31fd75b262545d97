// Database files that must not be touched: a damaged file is refused before the engine sees it
// and stays byte for byte as it was; a file that can't be written is opened for reading; the
// engine's trace files of killed processes don't pile up in the lock folder.

#include "FileChecksum.h"
#include "TempDatabase.h"
#include "UnwritableFile.h"
#include "fb/DatabaseFile.h"
#include "fb/Error.h"
#include "fb/StaleTraceFiles.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace fb;

namespace {

// Schema and single row for every temporary database here: row 1 of T holds 'kept', which
// textOfRow reads back to show that a file was opened and its data is intact.
const QString Table = QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));\n"
                                     "INSERT INTO T (ID, S) VALUES (1, 'kept');\n");

// Returns the whole file, or an empty array when it can't be opened, so a folder or a missing path
// gives an empty result instead of stopping the test here.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opens for writing, which truncates it, and every byte is written; a short
// write counts as a failure. Writing an empty array leaves an empty file.
bool write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Reads S of row 1 in a fresh transaction on the caller's attachment, so the value comes through
// that very attachment; returns an empty string when no row comes back.
QString textOfRow(Attachment& db)
{
    Transaction read(db);
    Statement select(db, read, QStringLiteral("SELECT S FROM T WHERE ID = 1"));
    const auto row = select.execute(read);
    return row ? row->at(0).toString() : QString();
}

// Counts only regular files matching fb_trace_*, so the shared fb12_trace header and any folders
// are never counted.
int countTraceFiles(const QString& folder)
{
    return int(QDir(folder).entryList({QStringLiteral("fb_trace_*")}, QDir::Files).size());
}

} // namespace

class TestDatabaseFile : public QObject
{
    Q_OBJECT

private slots:
    void serverConnectionStrings_data();
    void serverConnectionStrings();
    void healthyFileIsOpened();
    void missingFileIsLeftToTheEngine();
    void damagedFileIsRefusedUntouched_data();
    void damagedFileIsRefusedUntouched();
    void fileThatCantBeWrittenIsOpenedForReading_data();
    void fileThatCantBeWrittenIsOpenedForReading();
    void staleTraceFilesGoOthersStay();
    void killedProcessesLeaveNoPileOfTraceFiles();
};

void TestDatabaseFile::serverConnectionStrings_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("server");
    QTest::newRow("absolute path") << "/data/DATA_Velmar.fdb" << false;
    QTest::newRow("bare name") << "DATA_Velmar.fdb" << false;
    QTest::newRow("colon in a path") << "/data/a:b.fdb" << false;
    QTest::newRow("host") << "localhost:/srv/velmar/DATA_Velmar.fdb" << true;
    QTest::newRow("host and port") << "db.lab/3051:/srv/velmar/DATA_Velmar.fdb" << true;
    QTest::newRow("address and port") << "127.0.0.1/3051:/srv/DATA_Velmar.fdb" << true;
    QTest::newRow("IPv6") << "[::1]/3051:/srv/DATA_Velmar.fdb" << true;
    QTest::newRow("URL") << "inet://db.lab:3051//srv/DATA_Velmar.fdb" << true;
}

void TestDatabaseFile::serverConnectionStrings()
{
    QFETCH(QString, database);
    QFETCH(bool, server);
    QCOMPARE(DatabaseFile::isServerConnection(database), server);
}

void TestDatabaseFile::healthyFileIsOpened()
{
    TempDatabase db(Table);
    const DatabaseFile file = DatabaseFile::inspect(db.path());
    QVERIFY(file.wasChecked());
    QCOMPARE(file.pageSize(), 8192);
    QVERIFY(file.isWritable());
    QVERIFY(!file.isMarkedReadOnly());
    Attachment attachment = db.attach();
    QVERIFY(!attachment.isReadOnly());
    QCOMPARE(textOfRow(attachment), QStringLiteral("kept"));
    attachment.detach();
}

// inspect does not check a file that is absent, so the engine's own error reaches the caller: it
// names the path but has none of the refusal wording, and the attach must not create the file.
void TestDatabaseFile::missingFileIsLeftToTheEngine()
{
    QTemporaryDir dir;
    ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("missing.fdb"));
    QVERIFY(!DatabaseFile::inspect(params.database).wasChecked());
    try {
        Attachment::attach(params);
        QFAIL("A missing file can't be opened");
    } catch (const Error& error) {
        QVERIFY2(error.message().contains(params.database), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(QStringLiteral("was not opened")), qPrintable(error.message()));
    }
    QVERIFY(!QFileInfo::exists(params.database));
}

void TestDatabaseFile::damagedFileIsRefusedUntouched_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    QTest::newRow("empty") << "empty"
                           << "it is empty";
    QTest::newRow("text file") << "text"
                               << "not a Firebird database";
    QTest::newRow("random bytes") << "random"
                                  << "not a Firebird database";
    QTest::newRow("cut to half") << "half"
                                 << "may have been cut short";
    QTest::newRow("cut inside a page") << "mid-page"
                                       << "not a whole number";
    QTest::newRow("another engine's format") << "ods"
                                             << "on-disk structure 11";
}

void TestDatabaseFile::damagedFileIsRefusedUntouched()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    TempDatabase db(Table);
    const QByteArray healthy = contentOf(db.path());
    // More than 16 pages guarantees that halving still leaves at least 8 whole pages, so the
    // "half" case differs from "empty".
    QVERIFY(healthy.size() > 16 * 8192);
    QByteArray content;
    if (damage == u"text") {
        content = QByteArrayLiteral("Station;Date;Salinity\n5;10.04.2010;17.5\n").repeated(200);
    } else if (damage == u"random") {
        content.resize(64 * 1024);
        // Seed 7 gives the same bytes in every run; fillRange writes size / 4 words of 32 bits,
        // which is exactly the 64 KiB resized above.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
    } else if (damage == u"half") {
        // Rounded down to whole pages: with 40 pages (327680 bytes) it keeps 163840 bytes, 20
        // pages, whole yet too few; "mid-page" instead drops 1000 bytes so the size is no longer a
        // page multiple.
        content = healthy.left(healthy.size() / 2 / 8192 * 8192);
    } else if (damage == u"mid-page") {
        content = healthy.left(healthy.size() - 1000);
    } else if (damage == u"ods") {
        content = healthy;
        content[18] = 11; // the major version of the on-disk structure
    }
    // The healthy file goes first, so the damaged variant takes its exact path, which the error
    // text must name.
    QVERIFY(QFile::remove(db.path()));
    if (damage == u"folder")
        QVERIFY(QDir().mkdir(db.path()));
    else
        QVERIFY(write(db.path(), content));
    // Taken after the damage, so the comparison after the attach proves the refused attach wrote
    // nothing.
    const QByteArray before = fileChecksum(db.path());

    try {
        Attachment::attach(db.params());
        QFAIL("A damaged file must be refused");
    } catch (const Error& error) {
        QVERIFY2(error.message().contains(QStringLiteral("was not opened")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        QVERIFY2(error.message().contains(db.path()), qPrintable(error.message()));
    }
    QCOMPARE(fileChecksum(db.path()), before);
    // Skipped for the folder, since contentOf returns an empty array for it.
    if (damage != u"folder")
        QCOMPARE(contentOf(db.path()), content);
}

void TestDatabaseFile::fileThatCantBeWrittenIsOpenedForReading_data()
{
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<bool>("readOnlyMode");
    QTest::newRow("file can't be written") << true << false;
    QTest::newRow("database in read-only mode") << false << true;
    QTest::newRow("both") << true << true;
}

void TestDatabaseFile::fileThatCantBeWrittenIsOpenedForReading()
{
    QFETCH(bool, unwritable);
    QFETCH(bool, readOnlyMode);
    TempDatabase db(Table);
    // Attaching once with makeReadOnly puts the database into read-only mode; the attachment is
    // detached at once, so the test's own attach below meets the flag.
    if (readOnlyMode) {
        ConnectionParams params = db.params();
        params.makeReadOnly = true;
        Attachment::attach(params).detach();
    }
    // The private copy, if one is made, goes into a folder the test watches.
    QTemporaryDir temp;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    std::unique_ptr<UnwritableFile> lock;
    if (unwritable) {
        // UnwritableFile removes write access to the file while it lives; when holds() is false
        // the file system ignored that, so the case is skipped rather than failed.
        lock = std::make_unique<UnwritableFile>(db.path());
        if (!lock->holds())
            QSKIP("This file system can't make a file unwritable for this user");
    }
    const QByteArray before = fileChecksum(db.path());

    Attachment attachment = db.attach();
    QVERIFY(attachment.isReadOnly());
    // The read-only attachment still names the original path, not a copy of it.
    QCOMPARE(attachment.params().database, db.path());
    QCOMPARE(textOfRow(attachment), QStringLiteral("kept"));
    // A change is refused by the engine, cleanly.
    Transaction write(attachment);
    Statement update(attachment, write, QStringLiteral("UPDATE T SET S = 'changed'"));
    QVERIFY_THROWS_EXCEPTION(Error, update.execute(write));
    write.rollback();
    attachment.detach();

    // Unchanged bytes show that neither the attach nor the refused update wrote to the file.
    QCOMPARE(fileChecksum(db.path()), before);
    // No copy is left behind.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // A TMPDIR that was unset before is unset again instead of being left empty.
    if (previousTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previousTemp);
}

// Three empty trace lists: one named by the shared header, one held open, one neither; remove()
// must return only the third and delete nothing else.
void TestDatabaseFile::staleTraceFilesGoOthersStay()
{
    QTemporaryDir lockFolder;
    const QDir folder(lockFolder.path());
    const QString named = folder.filePath(QStringLiteral("fb_trace_named"));
    const QString held = folder.filePath(QStringLiteral("fb_trace_held"));
    const QString stale = folder.filePath(QStringLiteral("fb_trace_stale"));
    for (const QString& path : {named, held, stale})
        QVERIFY(write(path, {}));
    // The shared header names the list in use; a live process holds another open.
    QByteArray header(4192, '\0');
    header.replace(92, named.size(), QFile::encodeName(named));
    // The shared header is a 4192-byte zero block with the named list's path written from offset
    // 92; the header file itself must survive the clean-up.
    QVERIFY(write(folder.filePath(QStringLiteral("fb12_trace")), header));
    // This open QFile stands for a live process holding its list; it stays open past the remove
    // call until the test ends.
    QFile holding(held);
    QVERIFY(holding.open(QIODevice::ReadWrite));

    QCOMPARE(StaleTraceFiles::remove(lockFolder.path()), QStringList{stale});
    QVERIFY(QFileInfo::exists(named));
    QVERIFY(QFileInfo::exists(held));
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("fb12_trace"))));
}

void TestDatabaseFile::killedProcessesLeaveNoPileOfTraceFiles()
{
    // Processes of their own lock folder, on a database of their own, killed while attached.
    TempDatabase db(Table);
    QTemporaryDir lockFolder;
    // FIREBIRD is dropped and FIREBIRD_LOCK points at the watched folder, so each peer's engine
    // keeps its lock and trace files there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD"));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
    constexpr int Kills = 5;
    for (int i = 0; i < Kills; ++i) {
        QProcess peer;
        peer.setProcessEnvironment(environment);
        // Each peer holds a different key, 100 + i, so its uncommitted insert never collides with
        // row 1 or with another peer.
        peer.start(QStringLiteral(FB_PEER_PATH),
                   {db.path(), QStringLiteral("hold"), QString::number(100 + i), QStringLiteral("held")});
        QVERIFY(peer.waitForStarted(10000));
        // Succeeds only when the peer printed "holding" and is still running; a peer that exited
        // early fails with its stderr as the message.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return peer.readAllStandardOutput().contains("holding") ||
                                peer.state() == QProcess::NotRunning;
                     },
                     30000) &&
                     peer.state() == QProcess::Running,
                 qPrintable(QString::fromLocal8Bit(peer.readAllStandardError())));
        // kill() sends SIGKILL, which the peer can't catch, so its signal clean-up never runs and
        // it ends as a crashed process would.
        peer.kill();
        QVERIFY(peer.waitForFinished(10000));
    }
    // The list of the last killed process is still named by the shared header, and the one
    // before it went only when the last one started: at most those two are left.
    QVERIFY2(countTraceFiles(lockFolder.path()) <= 2,
             qPrintable(QDir(lockFolder.path()).entryList(QDir::Files).join(QLatin1Char(' '))));
    // At least the list that the header still names must remain.
    QVERIFY(countTraceFiles(lockFolder.path()) >= 1);
}

QTEST_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
