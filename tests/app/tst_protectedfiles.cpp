// The program on database files that must not be touched: a file it can't write is browsed
// without edit mode; a damaged file, a file that is no database, a folder or no file at all is
// refused with the database's message and an exit status of 1. No file changes by a single
// byte, and none is made.

#include "FileChecksum.h"
#include "OneSample.h"
#include "ProgramPeer.h"
#include "UnwritableFile.h"
#include "VelmarDatabase.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Starts from the test's own environment and sets VELMAR_DATABASE, the variable through which the
// program is given the file to open.
QProcessEnvironment environmentFor(const QString& database)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMAR_DATABASE"), database);
    return environment;
}

} // namespace

class TestProtectedFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileThatCantBeWrittenIsBrowsedOnly();
    void damagedFileIsRefusedAndKept_data();
    void damagedFileIsRefusedAndKept();
};

void TestProtectedFiles::fileThatCantBeWrittenIsBrowsedOnly()
{
    VelmarDatabase database(OneSample);
    UnwritableFile unwritable(database.path());
    // When the file system leaves the file writable, the case can't show anything, so it is
    // skipped rather than failed.
    if (!unwritable.holds())
        QSKIP("This file system can't make a file unwritable for this user");
    // Taken after the file is made unwritable and before the program starts, so the comparison
    // after quit covers only what the program did.
    const QByteArray before = fileChecksum(database.path());

    ProgramPeer program;
    QVERIFY2(program.start(environmentFor(database.path()), database.dirPath(), {QStringLiteral("kqx")}),
             qPrintable(program.nextBox(0) + program.diagnostics()));
    QCOMPARE(program.caption(), QStringLiteral("Velmar Sea - zooplankton (read-only)"));
    // The edit switch is given, yet there is no edit mode.
    QCOMPARE(program.run({QStringLiteral("visible"), QStringLiteral("tbtnEdit")}).text, QStringLiteral("0"));
    // Polls for up to 10 s until the sample's salinity reads 12.00, which shows the record was
    // read and is browsed from the unwritable file.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return program
                       .run({QStringLiteral("field"), QStringLiteral("dtsSamples1"),
                             QStringLiteral("SALINITY")})
                       .text == QStringLiteral("12.00");
        },
        10000));
    QCOMPARE(program.quit(), 0);
    QCOMPARE(fileChecksum(database.path()), before);
}

void TestProtectedFiles::damagedFileIsRefusedAndKept_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("message");
    QTest::newRow("cut to half") << "half" << QStringList{"was not opened", "cut short"};
    QTest::newRow("random bytes") << "random" << QStringList{"was not opened", "not a Firebird database"};
    QTest::newRow("text file") << "text" << QStringList{"was not opened", "not a Firebird database"};
    QTest::newRow("folder") << "folder" << QStringList{"was not opened", "it is a folder"};
    // The engine's own words.
    QTest::newRow("missing") << "missing" << QStringList{"I/O error", "No such file or directory"};
}

void TestProtectedFiles::damagedFileIsRefusedAndKept()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, message);
    VelmarDatabase database(OneSample);
    QFile file(database.path());
    if (damage == u"half") {
        // Truncates to half the size, rounded down to a multiple of 8192 bytes: a 1,000,000-byte
        // file keeps 61 × 8192 = 499,712 bytes.
        QVERIFY(file.resize(file.size() / 2 / 8192 * 8192));
    } else if (damage != u"missing") {
        QByteArray content;
        if (damage == u"random") {
            content.resize(file.size());
            // Seed 11 gives the same bytes on every run, and the file keeps its size, filled four
            // bytes at a time.
            QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
        } else if (damage == u"text") {
            content = QByteArrayLiteral("Station;Date;Salinity\n5;10.04.2010;17.5\n").repeated(100);
        }
        // The old file goes first so that a folder can take its name; for random and text, the new
        // content is written in its place.
        QVERIFY(file.remove());
        if (damage == u"folder")
            QVERIFY(QDir().mkdir(database.path()));
        else
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
    } else {
        QVERIFY(file.remove());
    }
    // Taken after the damage, so any change seen below is the program's own.
    const QByteArray before = fileChecksum(database.path());

    ProgramPeer program;
    QVERIFY(!program.start(environmentFor(database.path()), database.dirPath()));
    const QString box = program.nextBox(0);
    for (const QString& words : message)
        QVERIFY2(box.contains(words), qPrintable(box));
    // The box must also name the file that was refused.
    QVERIFY2(box.contains(database.path()), qPrintable(box));
    QCOMPARE(program.closeBox(), box);
    QCOMPARE(program.waitForExit(), 1);
    QCOMPARE(fileChecksum(database.path()), before);
    // Nothing is made where the file was missing, and a folder stays a folder with nothing put in
    // it.
    QCOMPARE(QFileInfo(database.path()).exists(), damage != u"missing");
    QCOMPARE(QFileInfo(database.path()).isDir(), damage == u"folder");
    if (damage == u"folder")
        QVERIFY(QDir(database.path()).isEmpty());
}

QTEST_MAIN(TestProtectedFiles)
#include "tst_protectedfiles.moc"
