// velmar-db import plankton on databases with the real schema and reference lists: rows with
// problems rejected with their reasons, a good sheet stored once however often it is imported,
// a sheet in CP1251, a dry run, and sheets that can't be read at all.

#include "SqlProbe.h"
#include "ToolRun.h"
#include "VelmarDatabase.h"

#include <QFile>
#include <QtTest>
#include <fb/Charset.h>

namespace {

// Column order of the sheets built in this file: comma-separated, station first.
const QByteArray header =
    "station,letter,date,depth_from,depth_to,temperature,salinity,ph,taxon,abundance,biomass\n";

// Station 32 and taxa 1, 2 (with sub-taxa 10020..10022) and 10 (Moina mongolica) are in the
// reference lists.
const QByteArray goodRows = "32,,2021-05-04,0,10,\"12,5\",13.1,8.2,Calanipeda aquaedulcis,1200,14.4\n"
                            "32,,04.05.2021,0,10,,,,10,30,0.75\n"
                            "32,,2021-05-04,0,10,,,,\"Arctodiaptomus salinus, nauplii\",100,1\n"
                            "32,,2021-05-04,0,10,,,,\"Arctodiaptomus salinus, adults\",50,2\n"
                            "32,,2021-05-04,10,20,,,,Moina mongolica,7,0.1\n";

// Returns an empty path when the file cannot be opened or is written short.
QString writeSheet(const QString& dir, const QByteArray& content,
                   const QString& name = QStringLiteral("sheet.csv"))
{
    const QString path = dir + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// Visits, samples, counts and filled sub-taxon counts, as "v/s/c/d".
QString rowCounts(const fb::ConnectionParams& db)
{
    QStringList parts;
    // value(0) takes the single row of four counts; an empty result gives an empty list.
    const QVariantList counts =
        sqlprobe::rows(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM STATIONS_P), "
                                          "(SELECT COUNT(*) FROM SAMPLES_PL), "
                                          "(SELECT COUNT(*) FROM PLANKTON), "
                                          "(SELECT COUNT(*) FROM DETAILS_PL "
                                          "WHERE ABUNDANCE IS NOT NULL) FROM RDB$DATABASE"))
            .value(0);
    for (const QVariant& v : counts)
        parts << v.toString();
    // After goodRows is imported once this gives "1/2/4/2": one visit, two samples, four counts
    // and two sub-taxon counts.
    return parts.join(u'/');
}

// Runs the tool as "import plankton <database> <sheet>" followed by any extra options.
toolrun::Result import(const VelmarDatabase& db, const QString& sheet, const QStringList& options = {})
{
    return toolrun::velmarDb(
        QStringList{QStringLiteral("import"), QStringLiteral("plankton"), db.path(), sheet} + options);
}

} // namespace

// Each slot builds its own VelmarDatabase, so no stored row carries over from one test to the
// next.
class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void rejectsRowsWithTheirReasons_data();
    void rejectsRowsWithTheirReasons();
    void storesAGoodSheetOnce();
    void readsACp1251Sheet();
    void dryRunStoresNothing();
    void unreadableSheetStoresNothing_data();
    void unreadableSheetStoresNothing();
};

void TestImport::rejectsRowsWithTheirReasons_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("reason");

    QTest::newRow("unknown station") << QByteArray("999,,2021-05-04,0,10,,,,10,1,1")
                                     << "station 999 is not in the station list";
    QTest::newRow("unknown letter") << QByteArray("32,z,2021-05-04,0,10,,,,10,1,1")
                                    << "station 32z is not in the station list";
    QTest::newRow("unknown taxon") << QByteArray("32,,2021-05-04,0,10,,,,Nonexistent,1,1")
                                   << "taxon 'Nonexistent' is unknown";
    QTest::newRow("unknown taxon key")
        << QByteArray("32,,2021-05-04,0,10,,,,4242,1,1") << "taxon key 4242 is unknown";
    // Scientific notation is refused even where the value would be a whole number.
    QTest::newRow("not a number") << QByteArray("32,,2021-05-04,0,10,,,,10,1e3,1")
                                  << "abundance '1e3' is not a number";
    // A value holding both a comma and a point is refused rather than read as either decimal form.
    QTest::newRow("two separators") << QByteArray("32,,2021-05-04,0,10,,,,10,\"1,2.5\",1")
                                    << "abundance '1,2.5' is not a number";
    QTest::newRow("negative count") << QByteArray("32,,2021-05-04,0,10,,,,10,-3,1")
                                    << "abundance -3 is out of range";
    QTest::newRow("depth out of range")
        << QByteArray("32,,2021-05-04,0,10000,,,,10,1,1") << "depth_to 10000 is out of range";
    QTest::newRow("depth with two decimals")
        << QByteArray("32,,2021-05-04,0,10.25,,,,10,1,1") << "more than one decimal";
    QTest::newRow("depths upside down")
        << QByteArray("32,,2021-05-04,10,5,,,,10,1,1") << "depth_from 10 is greater than depth_to 5";
    QTest::newRow("no such date") << QByteArray("32,,2021-02-30,0,10,,,,10,1,1")
                                  << "date '2021-02-30' is not a date";
    QTest::newRow("missing taxon") << QByteArray("32,,2021-05-04,0,10,,,,,1,1") << "taxon is missing";
    QTest::newRow("beyond WIN1251") << QByteArray("32,,2021-05-04,0,10,,,,Moina \xF0\x9F\xA6\x90,1,1")
                                    << "WIN1251";
    QTest::newRow("too few fields") << QByteArray("32,,2021-05-04,0,10") << "too few fields";
    QTest::newRow("quote not closed")
        << QByteArray("32,,2021-05-04,0,10,,,,\"Moina,1,1") << "quoted field is not closed";
    // Against the sheet's first row (line 2), which gives sample 0-10 a temperature of 12.5.
    QTest::newRow("other reading") << QByteArray("32,,2021-05-04,0,10,13,,,10,1,1")
                                   << "the sample's temperature is 12.5, not 13";
    QTest::newRow("other count") << QByteArray("32,,2021-05-04,0,10,,,,Calanipeda aquaedulcis,5,1")
                                 << "line 2 gives another count of Calanipeda aquaedulcis";
}

void TestImport::rejectsRowsWithTheirReasons()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, reason);
    const VelmarDatabase db;
    const QByteArray first = "32,,2021-05-04,0,10,12.5,,,Calanipeda aquaedulcis,1200,14.4\n";
    const QString sheet = writeSheet(db.dirPath(), header + first + row + '\n');
    const toolrun::Result run = import(db, sheet);
    // Exit code 3 means rows were rejected while good rows were still stored.
    QCOMPARE(run.exitCode, 3);

    // The rejects file is named after the sheet: sheet.csv gives sheet.rejects.csv in the same
    // folder.
    QFile rejects(db.dirPath() + QStringLiteral("/sheet.rejects.csv"));
    QVERIFY(rejects.open(QIODevice::ReadOnly));
    const QList<QStringList> records = toolrun::csvRecords(rejects.readAll());
    // One header record and one rejected row. The header starts with line and reason, then the
    // sheet's columns from station on.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].mid(0, 3),
             (QStringList{QStringLiteral("line"), QStringLiteral("reason"), QStringLiteral("station")}));
    QCOMPARE(records[1].value(0), QStringLiteral("3"));
    QVERIFY2(records[1].value(1).contains(reason), qPrintable(records[1].value(1)));
    // The good row is stored all the same.
    QCOMPARE(sqlprobe::value(db.params(), QStringLiteral("SELECT COUNT(*) FROM PLANKTON")).toInt(), 1);
}

void TestImport::storesAGoodSheetOnce()
{
    const VelmarDatabase db;
    const QString sheet = writeSheet(db.dirPath(), header + goodRows);
    const toolrun::Result first = import(db, sheet);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    QVERIFY(!QFile::exists(db.dirPath() + QStringLiteral("/sheet.rejects.csv")));

    // One visit with two samples; the sub-taxon rows fill sub-taxon counts under a count of
    // their taxon, whose totals the database derives from them.
    const QList<QVariantList> samples = sqlprobe::rows(
        db.params(),
        QStringLiteral("SELECT S.DEPTH_0, S.DEPTH_1, S.TEMPERATURE, S.SALINITY, S.PH, V.STATION_NAME, "
                       "V.\"DATE\" FROM SAMPLES_PL S JOIN STATIONS_P V ON V.ID = S.STATION ORDER BY 1"));
    QCOMPARE(samples.size(), 2);
    // "12,5" in quotes is read with a decimal comma as 12.5. ORDER BY 1 sorts by DEPTH_0, so the
    // 0-10 sample comes first.
    QCOMPARE(samples[0], (QVariantList{0.0, 10.0, 12.5, 13.1, 8.2, QStringLiteral("32"), QDate(2021, 5, 4)}));
    // The second sample's line gives no readings, so its temperature is NULL.
    QCOMPARE(samples[1].mid(0, 3), (QVariantList{10.0, 20.0, QVariant()}));
    const QList<QVariantList> counts = sqlprobe::rows(
        db.params(),
        QStringLiteral(
            "SELECT P.TAXON, P.ABUNDANCE, P.BIOMASS FROM PLANKTON P ORDER BY P.TAXON, P.ABUNDANCE"));
    // Taxon 2 totals 100 + 50 = 150 and 1 + 2 = 3.0, both derived from its sub-taxa. Taxon 10,
    // given once by key and once by name, is stored in two samples with 30 and 7.
    QCOMPARE(counts,
             (QList<QVariantList>{{1, 1200.0, 14.4}, {2, 150.0, 3.0}, {10, 7.0, 0.1}, {10, 30.0, 0.75}}));
    const QList<QVariantList> subCounts =
        sqlprobe::rows(db.params(), QStringLiteral("SELECT TAXON, ABUNDANCE, BIOMASS FROM DETAILS_PL "
                                                   "WHERE ABUNDANCE IS NOT NULL ORDER BY TAXON"));
    QCOMPARE(subCounts, (QList<QVariantList>{{10020, 100.0, 1.0}, {10022, 50.0, 2.0}}));

    const QString before = rowCounts(db.params());
    const toolrun::Result second = import(db, sheet);
    QCOMPARE(second.exitCode, 0);
    // All five lines are recognised as stored, and rowCounts shows that nothing was added.
    QVERIFY2(second.out.contains(QStringLiteral("5 stored already")), qPrintable(second.out));
    QCOMPARE(rowCounts(db.params()), before);
}

void TestImport::readsACp1251Sheet()
{
    // Adds taxon 900, whose Cyrillic name the sheet below refers to.
    const VelmarDatabase db(QStringLiteral("INSERT INTO TAXONS_P (ID, PARENT, CATEGORY1, CATEGORY2, TAXON) "
                                           "VALUES (900, NULL, 5, 6, 'Коловратки, гр.');"));
    const QByteArray row =
        fb::win1251::encode(QString::fromUtf8("32,,2021-05-04,0,10,,,,\"Коловратки, гр.\",12,0.5\n"));
    const QString sheet = writeSheet(db.dirPath(), header + row);

    const toolrun::Result asUtf8 = import(db, sheet);
    // Read as UTF-8 by default, the line is rejected and nothing is stored; this run also writes a
    // rejects file.
    QCOMPARE(asUtf8.exitCode, 3);
    QCOMPARE(sqlprobe::value(db.params(), QStringLiteral("SELECT COUNT(*) FROM PLANKTON")).toInt(), 0);

    const toolrun::Result asCp1251 =
        import(db, sheet, {QStringLiteral("--encoding"), QStringLiteral("cp1251")});
    QVERIFY2(asCp1251.exitCode == 0, qPrintable(asCp1251.out + asCp1251.err));
    QCOMPARE(sqlprobe::value(db.params(), QStringLiteral("SELECT TAXON FROM PLANKTON")).toInt(), 900);
    // A run without rejects takes away the rejects of the run before.
    QVERIFY(!QFile::exists(db.dirPath() + QStringLiteral("/sheet.rejects.csv")));
}

void TestImport::dryRunStoresNothing()
{
    const VelmarDatabase db;
    // Five good lines plus one with an unknown station.
    const QString sheet = writeSheet(db.dirPath(), header + goodRows + "999,,2021-05-04,0,10,,,,10,1,1\n");
    const QString before = rowCounts(db.params());
    const toolrun::Result run = import(db, sheet, {QStringLiteral("--dry-run")});
    // A dry run returns the same exit code as a real run with rejects and writes the rejects file,
    // but stores no row.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.out.contains(QStringLiteral("5 counts to store (1 visits and 2 samples new)")),
             qPrintable(run.out));
    QVERIFY(QFile::exists(db.dirPath() + QStringLiteral("/sheet.rejects.csv")));
    QCOMPARE(rowCounts(db.params()), before);
}

void TestImport::unreadableSheetStoresNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    // 1 marks a sheet that cannot be read; 2 marks a bad option.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("required column missing")
        << QByteArray("station,date,depth_from,taxon\n32,2021-05-04,0,10\n") << QStringList{} << 1
        << "lacks the column(s) depth_to";
    QTest::newRow("empty file") << QByteArray() << QStringList{} << 1 << "no header line";
    // trimmed drops the header's line break, so ",taxon" extends the same header line.
    QTest::newRow("column twice") << header.trimmed() + ",taxon\n" << QStringList{} << 1 << "named twice";
    QTest::newRow("unknown encoding")
        << header + goodRows << QStringList{QStringLiteral("--encoding"), QStringLiteral("koi8")} << 2
        << "--encoding takes utf-8 or cp1251";
}

void TestImport::unreadableSheetStoresNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const VelmarDatabase db;
    const QString sheet = writeSheet(db.dirPath(), content);
    const toolrun::Result run = import(db, sheet, options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The new database starts with no rows, so "0/0/0/0" shows that nothing was stored.
    QCOMPARE(rowCounts(db.params()), QStringLiteral("0/0/0/0"));
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
