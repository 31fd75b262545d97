// The report by taxa, read back from the exported PDF: on small databases of its own and on the
// demo collection.

#include "PageLines.h"
#include "PagePicture.h"
#include "ReportFixture.h"
#include "TaxaRows.h"

#include <QRegularExpression>
#include <QTest>
#include <SqlProbe.h>

using pagelines::linesOf;
using pagelines::stationBars;

class TaxaReportTest : public QObject
{
    Q_OBJECT

private slots:
    void samplesHoldingTheTaxon_data();
    void samplesHoldingTheTaxon();
    void titleFormatsAndOrder();
    void rangeWithoutDataGivesOnePage();
    void laterPagesRepeatTheTaxon();
    void reportByStationsInBetweenChangesNothing();
    void taxaTheDialogDoesNotOffer_data();
    void taxaTheDialogDoesNotOffer();
    void demoCollection();
    void pictureOfFirstPage();
};

namespace {

constexpr qint32 Moina = 10;
const QString MoinaName = QStringLiteral("Moina mongolica");

// Each sample box as "station date; depth; layer; abundance; biomass", in the order printed,
// from the PDF's lines: a station bar, then per box the date, "Depth: ... m",
// "Layer: ... m", "Abundance: ..." and "Biomass: ..." in any order of lines.
QStringList boxesOf(const QStringList& pages)
{
    static const QRegularExpression Bar(QStringLiteral("^Station (\\S+)$"));
    static const QRegularExpression Date(QStringLiteral("^(\\d\\d\\.\\d\\d\\.\\d{4})$"));
    static const QRegularExpression Value(
        QStringLiteral("(Depth|Layer|Abundance|Biomass): (.+?)(?= (?:Depth|Layer|Abundance|Biomass):|$)"));
    QStringList boxes;
    QString station;
    QString date;
    QMap<QString, QString> values;
    auto flush = [&] {
        if (!date.isEmpty())
            boxes << QStringLiteral("%1 %2; %3; %4; %5; %6")
                         .arg(station, date, values.value(QStringLiteral("Depth")),
                              values.value(QStringLiteral("Layer")),
                              values.value(QStringLiteral("Abundance")),
                              values.value(QStringLiteral("Biomass")));
        date.clear();
        values.clear();
    };
    for (const QString& raw : linesOf(pages)) {
        const QString line = raw.trimmed();
        if (const QRegularExpressionMatch bar = Bar.match(line); bar.hasMatch()) {
            flush();
            station = bar.captured(1);
        } else if (const QRegularExpressionMatch day = Date.match(line); day.hasMatch()) {
            flush();
            date = day.captured(1);
        } else if (!date.isEmpty()) {
            for (auto it = Value.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch value = it.next();
                values.insert(value.captured(1), value.captured(2));
            }
        }
    }
    flush();
    return boxes;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

void TaxaReportTest::samplesHoldingTheTaxon_data()
{
    QTest::addColumn<int>("taxon");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("month1");
    QTest::addColumn<int>("month2");
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<QStringList>("boxes");

    // Two boxes of one visit, each with its own layer and values; the sub-layer's count (99) and
    // the other taxon's count of the same layer (7) stay out.
    const QString upper = QStringLiteral("12a 10.07.2010; 12.5 m; 5 - 2.5 m; 12.50; 0.12");
    const QString lower = QStringLiteral("12a 10.07.2010; 12.5 m; 10 - 5 m; 3.00; 0.50");
    const QString august = QStringLiteral("12a 01.08.2011; 20 m; 20 - 0 m; 1.00; 1.00");
    const QString station13 = QStringLiteral("13 20.08.2012; 3 m; 3 - 0 m; 2.00; 0.25");
    QTest::newRow("July - August, every station")
        << Moina << 0 << 114 << 7 << 8 << QStringList{"Station 12a", "Station 13"}
        << QStringList{upper, lower, august, station13};
    QTest::newRow("April - June") << Moina << 0 << 114 << 4 << 6 << QStringList{"Station 12a"}
                                  << QStringList{"12a 15.06.2010; 7 m; 7 - 0 m; 6.00; 0.60"};
    QTest::newRow("September - November") << Moina << 0 << 114 << 9 << 11 << QStringList{"Station 14"}
                                          << QStringList{"14 05.09.2010; 4 m; 4 - 0 m; 4.00; 4.00"};
    QTest::newRow("one number takes every letter that holds the taxon")
        << Moina << 12 << 12 << 7 << 8 << QStringList{"Station 12a"} << QStringList{upper, lower, august};
    QTest::newRow("stations outside the range left out")
        << Moina << 13 << 114 << 7 << 8 << QStringList{"Station 13"} << QStringList{station13};
    QTest::newRow("another taxon") << 2 << 0 << 114 << 7 << 8 << QStringList{"Station 12a", "Station 12b"}
                                   << QStringList{"12a 10.07.2010; 12.5 m; 5 - 2.5 m; 7.00; 0.70",
                                                  "12b 11.07.2010; 8 m; 8 - 0 m; 5.00; 5.00"};
}

void TaxaReportTest::samplesHoldingTheTaxon()
{
    QFETCH(int, taxon);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, month1);
    QFETCH(int, month2);
    QFETCH(QStringList, bars);
    QFETCH(QStringList, boxes);

    ReportFixture fixture(QString::fromLatin1(TaxaRows));
    QVERIFY(fixture.buildByTaxa(taxon, from, to, month1, month2));
    const QStringList pages = fixture.pdfPages();
    QVERIFY(!pages.isEmpty());
    QCOMPARE(stationBars(pages), bars);
    // Boxes of one date follow in no fixed order.
    QCOMPARE(sorted(boxesOf(pages)), sorted(boxes));
    // The data links closed their datasets, the taxon list among them.
    QVERIFY(!fixture.module().dtsReport10->isActive());
    QVERIFY(!fixture.module().dtsReport20->isActive());
    QVERIFY(!fixture.module().dtsReport21->isActive());
}

void TaxaReportTest::titleFormatsAndOrder()
{
    ReportFixture fixture(QString::fromLatin1(TaxaRows));
    QVERIFY(fixture.buildByTaxa(Moina, 0, 114, 7, 8));
    const QStringList lines = linesOf(fixture.pdfPages());
    const QString all = lines.join(u'\n');

    QCOMPARE(lines.value(0).trimmed(), QStringLiteral("VELMAR SEA ZOOPLANKTON"));
    QCOMPARE(lines.value(1).trimmed(), MoinaName);
    // DEPTH_1 first, numbers with ".", the layer and the depth in metres.
    for (const char* text : {"Layer: 5 - 2.5 m", "Abundance: 12.50", "Biomass: 0.12", "Depth: 12.5 m"})
        QVERIFY2(all.contains(QLatin1String(text)), text);
    // Samples of a station in date order, every year of the season's months.
    QVERIFY(all.indexOf(QLatin1String("10.07.2010")) >= 0);
    QVERIFY(all.indexOf(QLatin1String("10.07.2010")) < all.indexOf(QLatin1String("01.08.2011")));
    QVERIFY2(all.contains(QLatin1String("Page 1 (1)")), qPrintable(all));
    QVERIFY(!all.contains(QLatin1String("Velmar Sea")));
}

void TaxaReportTest::rangeWithoutDataGivesOnePage()
{
    ReportFixture fixture(QString::fromLatin1(TaxaRows));
    const auto prepared = fixture.buildByTaxa(Moina, 100, 114, 7, 8);
    QVERIFY(prepared);
    QCOMPARE(prepared->pageCount(), 1);
    const QStringList pages = fixture.pdfPages();
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    for (const QString& text : {QStringLiteral("VELMAR SEA ZOOPLANKTON"), MoinaName,
                                QStringLiteral("Zooplankton"), QStringLiteral("Page 1 (1)")})
        QVERIFY2(page.contains(text), qPrintable(page));
    QVERIFY2(!page.contains(QLatin1String("Station")), qPrintable(page));
    QVERIFY2(!page.contains(QLatin1String("Velmar Sea")), qPrintable(page));
}

void TaxaReportTest::laterPagesRepeatTheTaxon()
{
    // Forty stations with four July samples each, 68 mm a station (bar, boxes, gap), 2,720 mm in
    // all: columns of 258 mm on the first page (below the title) and 264 mm on the others (below
    // the header), a band that doesn't fit going on to the next column, fill six pages.
    QString script;
    for (int station = 1; station <= 40; ++station)
        for (int visit = 0; visit < 4; ++visit) {
            const int id = station * 10 + visit;
            script += QStringLiteral("INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) "
                                     "VALUES (%1, %2, '', '%3-07-15', 10);\n")
                          .arg(id)
                          .arg(station)
                          .arg(2001 + visit);
            script += QStringLiteral("INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, DEPTH_1) "
                                     "VALUES (%1, %1, NULL, 0, 10);\n")
                          .arg(id);
            script += QStringLiteral("INSERT INTO PLANKTON (ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS) "
                                     "VALUES (%1, %1, %2, 1, 1);\n")
                          .arg(id)
                          .arg(Moina);
        }
    ReportFixture fixture(script);
    const auto prepared = fixture.buildByTaxa(Moina, 0, 114, 7, 8);
    QVERIFY(prepared);
    const QStringList pages = fixture.pdfPages();
    const int count = prepared->pageCount();
    QCOMPARE(pages.size(), count);
    QCOMPARE(count, 6);
    QCOMPARE(pagelines::misnumberedPage(pages), QString());
    for (int i = 1; i < count; ++i) {
        const QStringList lines = linesOf({pages[i]});
        // The page header: the taxon's name on the left, "Velmar Sea" on the right.
        QVERIFY2(lines.value(0).contains(MoinaName), qPrintable(pages[i]));
        QVERIFY2(lines.value(0).contains(QLatin1String("Velmar Sea")), qPrintable(pages[i]));
        QVERIFY(!pages[i].contains(QLatin1String("VELMAR SEA ZOOPLANKTON")));
    }
    QCOMPARE(stationBars(pages).size(), 40);
    QCOMPARE(boxesOf(pages).size(), 160);
}

void TaxaReportTest::reportByStationsInBetweenChangesNothing()
{
    ReportFixture fixture(QString::fromLatin1(TaxaRows));
    QVERIFY(fixture.buildByTaxa(Moina, 12, 13, 7, 8));
    const QStringList first = fixture.pdfPages();
    fixture.build(0, 114, 4, 6);
    QVERIFY(fixture.buildByTaxa(Moina, 12, 13, 7, 8));
    QCOMPARE(fixture.pdfPages(), first);
}

void TaxaReportTest::taxaTheDialogDoesNotOffer_data()
{
    QTest::addColumn<int>("taxon");
    QTest::newRow("a group with an ID of 1000 or more") << 1001;
    QTest::newRow("a sub-taxon") << 10110;
    QTest::newRow("no such taxon") << 999;
}

void TaxaReportTest::taxaTheDialogDoesNotOffer()
{
    QFETCH(int, taxon);
    ReportFixture fixture(QString::fromLatin1(TaxaRows));
    QVERIFY(!fixture.buildByTaxa(taxon, 0, 114, 7, 8));
    QVERIFY(!fixture.module().dtsReport20->isActive());
}

void TaxaReportTest::demoCollection()
{
    // Only what a report needs is opened: none of the pages' browsing chains.
    ReportFixture fixture(TMainDataModule::Opening::ReportsOnly);
    TMainDataModule& module = fixture.module();
    for (const db::DataSet* dataSet : {module.dtsSeasons, module.dtsStations, module.dtsYears,
                                       module.dtsSamples2, module.dtsSediments, module.dtsSamplers})
        QVERIFY2(!dataSet->isActive(), qPrintable(dataSet->objectName()));

    const qint32 taxon = 2;
    const auto prepared = fixture.buildByTaxa(taxon, 0, 114, 7, 8);
    QVERIFY(prepared);
    const QStringList pages = fixture.pdfPages();
    const int count = prepared->pageCount();
    QCOMPARE(pages.size(), count);
    QVERIFY(count > 1);
    QCOMPARE(pagelines::misnumberedPage(pages), QString());

    // What the collection holds, asked in another way.
    const QString holding =
        QStringLiteral("FROM STATIONS_P S JOIN SAMPLES_PL L ON L.STATION = S.ID AND "
                       "L.PARENT IS NULL JOIN PLANKTON P ON P.SAMPLE = L.ID AND P.TAXON = ? "
                       "WHERE EXTRACT(MONTH FROM S.\"DATE\") BETWEEN 7 AND 8");
    const int stations = sqlprobe::value(fixture.params(),
                                         QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT S.STATION, "
                                                        "S.ST_CHAR ") +
                                             holding + QStringLiteral(")"),
                                         {taxon})
                             .toInt();
    const int rows =
        sqlprobe::value(fixture.params(), QStringLiteral("SELECT COUNT(*) ") + holding, {taxon}).toInt();
    QVERIFY(stations > 0);
    QCOMPARE(stationBars(pages).size(), stations);
    QCOMPARE(boxesOf(pages).size(), rows);
    // A later page, with its header and both columns, to look at.
    QVERIFY(!pagepicture::save(*prepared, 1, QStringLiteral("taxa_demo_page2.png")).isNull());
}

void TaxaReportTest::pictureOfFirstPage()
{
    ReportFixture fixture(QString::fromLatin1(TaxaRows));
    const auto prepared = fixture.buildByTaxa(Moina, 0, 114, 7, 8);
    QVERIFY(prepared);
    const QImage picture = pagepicture::save(*prepared, 0, QStringLiteral("taxa_page1.png"));
    QVERIFY(!picture.isNull());
    const auto pixel = [&picture](double x, double y) {
        return picture.pixelColor(qRound(x * pagepicture::PixelsPerMm), qRound(y * pagepicture::PixelsPerMm));
    };
    // A thin line at (x, y): a dark pixel within one pixel of it.
    const auto lineAt = [&picture](double x, double y) {
        const QPoint at(qRound(x * pagepicture::PixelsPerMm), qRound(y * pagepicture::PixelsPerMm));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (picture.pixelColor(at + QPoint(dx, dy)).lightness() < 128)
                    return true;
        return false;
    };
    // The first station's yellow bar fills its 6 mm band, which begins below the 13 mm title, 23 mm
    // from the top; the first sample's box below it stands 2 mm in from the column's left edge
    // (10 mm from the paper's) and is 15 mm high.
    QCOMPARE(pixel(90, 26), QColor(255, 255, 0));
    QCOMPARE(pixel(90, 36), QColor(Qt::white));
    QVERIFY(lineAt(12, 36));
    QVERIFY(!lineAt(10.5, 36));
    QVERIFY(lineAt(90, 29 + 15));
}

QTEST_MAIN(TaxaReportTest)
#include "tst_taxa.moc"
