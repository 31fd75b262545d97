// The program on database files that must not be touched: a file it can't write is browsed
// without edit mode, a damaged file is refused with a clear message, and neither file changes
// by a single byte.

#include "FileChecksum.h"
#include "ProgramPeer.h"
#include "UnwritableFile.h"
#include "VelmarDatabase.h"

#include <QtTest>

namespace {

const QString Rows = QStringLiteral(
    "INSERT INTO SEASONS (SEASON_ID, \"YEAR\", FROM_DATE, TILL_DATE, SEASON) VALUES (1, 2010, '2010-04-01', "
    "'2010-06-30', 1);\n"
    "INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) VALUES (11, 5, '', '2010-04-10', 12.5);\n"
    "INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, DEPTH_1, SALINITY) VALUES (1101, 11, NULL, 0, 10, "
    "12);\n");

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
    void damagedFileIsRefusedAndKept();
};

void TestProtectedFiles::fileThatCantBeWrittenIsBrowsedOnly()
{
    VelmarDatabase database(Rows);
    UnwritableFile unwritable(database.path());
    if (!unwritable.holds())
        QSKIP("This file system can't make a file unwritable for this user");
    const QByteArray before = fileChecksum(database.path());

    ProgramPeer program;
    QVERIFY2(program.start(environmentFor(database.path()), database.dirPath(), {QStringLiteral("kqx")}),
             qPrintable(program.nextBox(0) + program.diagnostics()));
    QCOMPARE(program.caption(), QStringLiteral("Velmar Sea - zooplankton (read-only)"));
    // The edit switch is given, yet there is no edit mode.
    QCOMPARE(program.run({QStringLiteral("visible"), QStringLiteral("tbtnEdit")}).text, QStringLiteral("0"));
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

void TestProtectedFiles::damagedFileIsRefusedAndKept()
{
    VelmarDatabase database(Rows);
    {
        QFile file(database.path());
        QVERIFY(file.resize(file.size() / 2 / 8192 * 8192));
    }
    const QByteArray before = fileChecksum(database.path());

    ProgramPeer program;
    QVERIFY(!program.start(environmentFor(database.path()), database.dirPath()));
    const QString box = program.nextBox(0);
    QVERIFY2(box.contains(QStringLiteral("was not opened")) && box.contains(QStringLiteral("cut short")),
             qPrintable(box));
    QCOMPARE(program.closeBox(), box);
    QCOMPARE(program.waitForExit(), 1);
    QCOMPARE(fileChecksum(database.path()), before);
}

QTEST_MAIN(TestProtectedFiles)
#include "tst_protectedfiles.moc"
