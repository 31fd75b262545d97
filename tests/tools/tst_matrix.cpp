// velmar-db export matrix on a copy of the demo collection: the sums of the matrix, by sample
// and by taxon, against the database's own sums, in CSV and XLSX, for both surveys.

#include "DemoDatabase.h"
#include "SqlProbe.h"
#include "ToolRun.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Fields are filled by readCsv or readXlsx, and sumsEqualTheDatabases compares them with sums
// queried from the database.
struct Matrix
{
    // Column titles from the first record or the first sheet row. The first 3 or 4 are labels, and
    // each one after them is a taxon name.
    QStringList header;
    QList<QStringList> rows;
    // Only readXlsx sets this, from the sheet's pane element. It stays false for CSV, and the test
    // checks it only for XLSX.
    bool headerFrozen = false;
};

// Returns an empty Matrix when the file can't be opened. The first record becomes the header and
// every later record is a data row, kept as parsed, so a row of the wrong width fails the test's
// size comparison.
Matrix readCsv(const QString& path)
{
    QFile file(path);
    Matrix matrix;
    if (!file.open(QIODevice::ReadOnly))
        return matrix;
    QList<QStringList> records = toolrun::csvRecords(file.readAll());
    if (!records.isEmpty())
        matrix.header = records.takeFirst();
    matrix.rows = records;
    return matrix;
}

// Column letters of a cell reference ("AB12") as a zero-based index.
int columnOf(const QString& reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        // Base 26 with A as 1: for "AB12", A gives 1, then B gives 1 * 26 + 2 = 28, and the digit
        // stops the loop; minus one gives 27.
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

// Reads only the first worksheet and the shared-string table of the unzipped package. Each row
// element opens a new list. Each v element lands at the index named by the last c element's r
// attribute, with skipped cells padded as empty strings. A cell typed "s" holds an index into the
// shared strings instead of its text.
Matrix readXlsx(const QString& path)
{
    const QMap<QString, QByteArray> parts = toolrun::unzip(path);
    QStringList strings;
    // A missing part gives an empty buffer, so the string list stays empty and value() turns any
    // s-cell into an empty string.
    QXmlStreamReader shared(parts.value(QStringLiteral("xl/sharedStrings.xml")));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings << shared.readElementText();

    Matrix matrix;
    QList<QStringList> rows;
    QXmlStreamReader sheet(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    // Kept across elements because a cell's value comes in a child v element, read after the c
    // element's attributes.
    QString reference, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The header counts as frozen only when the pane splits below exactly one row and its
        // state is frozen; when there are several panes, the last one seen decides.
        if (sheet.name() == u"pane") {
            matrix.headerFrozen = sheet.attributes().value(QStringLiteral("ySplit")) == u"1" &&
                                  sheet.attributes().value(QStringLiteral("state")) == u"frozen";
        } else if (sheet.name() == u"row") {
            rows.append(QStringList());
        } else if (sheet.name() == u"c") {
            reference = sheet.attributes().value(QStringLiteral("r")).toString();
            type = sheet.attributes().value(QStringLiteral("t")).toString();
        } else if (sheet.name() == u"v" && !rows.isEmpty()) {
            const QString value = sheet.readElementText();
            QStringList& row = rows.last();
            const int column = columnOf(reference);
            while (row.size() <= column)
                row.append(QString());
            row[column] = type == QLatin1String("s") ? strings.value(value.toInt()) : value;
        }
    }
    if (!rows.isEmpty())
        matrix.header = rows.takeFirst();
    // Rows whose last cells carried no value come out shorter than the header, so they are padded
    // here; a row wider than the header stays wider.
    for (QStringList& row : rows)
        while (row.size() < matrix.header.size())
            row.append(QString()); // a count without a value is an empty cell
    matrix.rows = rows;
    return matrix;
}

// Relative tolerance with a floor of one. For 1000 and 1000.0000001, the difference 1e-7 is within
// 1e-9 * 1000 = 1e-6. Below magnitude 1 the bound is an absolute 1e-9.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

} // namespace

class TestMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sumsEqualTheDatabases_data();
    void sumsEqualTheDatabases();

private:
    // One demo copy serves every data row, and each run writes its export into that copy's folder
    // under the row's file name.
    std::unique_ptr<DemoDatabase> m_db;
};

void TestMatrix::initTestCase()
{
    m_db = std::make_unique<DemoDatabase>();
}

// Each row gives the tool's options and the output file, whose extension picks the reader. It also
// gives the survey, the measure column the SQL sums, and the date window the SQL filters on, which
// must match what the options select.
void TestMatrix::sumsEqualTheDatabases_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("plankton");
    QTest::addColumn<QString>("measure");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("till");

    // The widest QDate range means no date filter, so every sample in the collection is expected.
    QTest::newRow("plankton abundance, all, CSV")
        << QStringList{QStringLiteral("--plankton"), QStringLiteral("--measure"), QStringLiteral("abundance")}
        << "all.csv" << true << "ABUNDANCE" << QDate(1, 1, 1) << QDate(9999, 12, 31);
    // The demo's summer season of 2010 runs from July 1 to August 31.
    QTest::newRow("plankton biomass, a season, XLSX")
        << QStringList{QStringLiteral("--plankton"), QStringLiteral("--measure"), QStringLiteral("biomass"),
                       QStringLiteral("--season"), QStringLiteral("2010/2")}
        << "season.xlsx" << true << "BIOMASS" << QDate(2010, 7, 1) << QDate(2010, 8, 31);
    QTest::newRow("plankton abundance rolled up, dates, CSV")
        << QStringList{QStringLiteral("--plankton"), QStringLiteral("--measure"),
                       QStringLiteral("abundance"),  QStringLiteral("--rollup"),
                       QStringLiteral("--from"),     QStringLiteral("2012-01-01"),
                       QStringLiteral("--till"),     QStringLiteral("2013-12-31")}
        << "rollup.csv" << true << "ABUNDANCE" << QDate(2012, 1, 1) << QDate(2013, 12, 31);
    QTest::newRow("benthos biomass, a year, CSV")
        << QStringList{QStringLiteral("--benthos"), QStringLiteral("--measure"), QStringLiteral("biomass"),
                       QStringLiteral("--season"), QStringLiteral("2010")}
        << "benthos.csv" << false << "BIOMASS" << QDate(2010, 1, 1) << QDate(2010, 12, 31);
}

void TestMatrix::sumsEqualTheDatabases()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(bool, plankton);
    QFETCH(QString, measure);
    QFETCH(QDate, from);
    QFETCH(QDate, till);

    const QString out = m_db->dirPath() + u'/' + file;
    const toolrun::Result run =
        toolrun::velmarDb(QStringList{QStringLiteral("export"), QStringLiteral("matrix"), m_db->path(),
                                      QStringLiteral("-o"), out} +
                          options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Only the file's extension chooses between the XLSX and CSV readers.
    const bool xlsx = file.endsWith(QLatin1String(".xlsx"));
    const Matrix matrix = xlsx ? readXlsx(out) : readCsv(out);
    if (xlsx)
        QVERIFY(matrix.headerFrozen);
    // Plankton rows carry a layer column after sample, station and date; every column after the
    // labels is a taxon.
    const int labels = plankton ? 4 : 3;
    QCOMPARE(matrix.header.mid(0, labels),
             (plankton ? QStringList{QStringLiteral("sample"), QStringLiteral("station"),
                                     QStringLiteral("date"), QStringLiteral("layer")}
                       : QStringList{QStringLiteral("sample"), QStringLiteral("station"),
                                     QStringLiteral("date")}));

    // Every sample of the window, each once, with the sum of its counts.
    const QString samples =
        plankton
            ? QStringLiteral(
                  "SELECT S.ID, COALESCE(SUM(P.%1), 0) FROM SAMPLES_PL S JOIN STATIONS_P V ON V.ID = "
                  "S.STATION LEFT JOIN PLANKTON P ON P.SAMPLE = S.ID WHERE V.\"DATE\" BETWEEN ? AND ? "
                  "GROUP BY S.ID")
            : QStringLiteral("SELECT B.ID, COALESCE(SUM(O.%1), 0) FROM SAMPLES_BE B LEFT JOIN BENTHOS O ON "
                             "O.SAMPLE = B.ID WHERE B.\"DATE\" BETWEEN ? AND ? GROUP BY B.ID");
    QList<double> expected;
    // The measure name is spliced into the SQL as a column name, and the two dates bind to the
    // placeholders. COALESCE makes a sample without counts sum to 0, like a row of empty cells.
    for (const QVariantList& row : sqlprobe::rows(m_db->params(), samples.arg(measure), {from, till}))
        expected << row[1].toDouble();
    QList<double> actual;
    QStringList sampleLabels;
    QList<double> columnSums(matrix.header.size(), 0.0);
    for (const QStringList& row : matrix.rows) {
        QCOMPARE(row.size(), matrix.header.size());
        sampleLabels << row[0];
        // ISO dates order correctly as strings, so a date label written as yyyy-MM-dd must lie
        // inside the window; for example, "2010-07-15" passes for 2010-07-01 to 2010-08-31.
        QVERIFY2(row[2] >= from.toString(Qt::ISODate) && row[2] <= till.toString(Qt::ISODate),
                 qPrintable(row[2]));
        double sum = 0;
        for (qsizetype c = labels; c < row.size(); ++c) {
            // An empty cell counts as zero and passes; any other text must parse as a number,
            // otherwise ok turns false.
            bool ok = row[c].isEmpty();
            const double value = ok ? 0.0 : row[c].toDouble(&ok);
            QVERIFY2(ok, qPrintable(row[c]));
            sum += value;
            columnSums[c] += value;
        }
        actual << sum;
    }
    QVERIFY(!actual.isEmpty());
    // Labels must be distinct, so a sample spread over two rows fails even if the sums still
    // agree.
    QCOMPARE(QSet<QString>(sampleLabels.begin(), sampleLabels.end()).size(), sampleLabels.size());
    // Rows are not matched to sample IDs. Both lists of sums are sorted and compared pairwise, so
    // the export's row order doesn't matter, and equal sizes show that no sample is missing or
    // extra.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QVERIFY2(near(actual[i], expected[i]),
                 qPrintable(QStringLiteral("%1 != %2").arg(actual[i]).arg(expected[i])));

    // Sub-taxon counts have columns of their own unless rolled up into their taxon.
    const bool rollup = options.contains(QStringLiteral("--rollup"));
    // Only plankton has sub-taxon columns; this one must be present exactly when --rollup was not
    // given.
    if (plankton)
        QCOMPARE(matrix.header.contains(QStringLiteral("Calanipeda aquaedulcis, nauplii")), !rollup);
    // By taxon, where each count stays in its taxon's column.
    if (plankton && !rollup)
        return;
    // Counts are grouped by taxon name, which must match a header title exactly. Taxa without
    // counts in the window give no group, so the header must list exactly the taxa that have
    // counts.
    const QString taxa =
        plankton ? QStringLiteral(
                       "SELECT T.TAXON, SUM(P.%1) FROM PLANKTON P JOIN TAXONS_P T ON T.ID = P.TAXON JOIN "
                       "SAMPLES_PL S ON S.ID = P.SAMPLE JOIN STATIONS_P V ON V.ID = S.STATION WHERE "
                       "V.\"DATE\" BETWEEN ? AND ? GROUP BY T.TAXON")
                 : QStringLiteral(
                       "SELECT T.TAXON, SUM(O.%1) FROM BENTHOS O JOIN TAXONS_B T ON T.ID = O.TAXON JOIN "
                       "SAMPLES_BE B ON B.ID = O.SAMPLE WHERE B.\"DATE\" BETWEEN ? AND ? GROUP BY T.TAXON");
    const QList<QVariantList> byTaxon = sqlprobe::rows(m_db->params(), taxa.arg(measure), {from, till});
    QCOMPARE(matrix.header.size() - labels, byTaxon.size());
    for (const QVariantList& row : byTaxon) {
        // indexOf gives -1 for a missing name, which fails the labels bound just as a match on a
        // label column would.
        const qsizetype column = matrix.header.indexOf(row[0].toString());
        QVERIFY2(column >= labels, qPrintable(row[0].toString()));
        QVERIFY2(near(columnSums[column], row[1].toDouble()), qPrintable(row[0].toString()));
    }
}

QTEST_GUILESS_MAIN(TestMatrix)
#include "tst_matrix.moc"
