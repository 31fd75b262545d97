// The report by stations, read back from the exported PDF: on small databases of its own and on
// the demo collection.

#include "PageLines.h"
#include "PagePicture.h"
#include "ReportFixture.h"
#include "StationsRows.h"

#include <QRegularExpression>
#include <QTest>
#include <SqlProbe.h>

class StationsReportTest : public QObject
{
    Q_OBJECT

private slots:
    void rangeWithoutDataGivesOnePage();
    void stationsWithoutQualifyingVisitsLeftOut_data();
    void stationsWithoutQualifyingVisitsLeftOut();
    void twoLayersEachWithItsOwnTaxaAndTotals();
    void formatsOfDatesDepthsAndNumbers();
    void fivePagesNumbered();
    void demoCollection();
    void pictureOfFirstPage();
};

namespace {

using pagelines::linesOf;
using pagelines::stationBars;

// The lines from the layer heading that names `layer` up to the next heading.
QStringList layerSection(const QStringList& pages, const QString& layer)
{
    const QStringList lines = linesOf(pages);
    QStringList section;
    bool inside = false;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("Layer: ")))
            inside = line.contains(QStringLiteral("Layer: ") + layer);
        if (inside)
            section.append(line);
    }
    return section;
}

QString lineWith(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines)
        if (line.contains(text))
            return line;
    return {};
}

// The "Total:" bar of a layer. Its biomass is drawn before the word, so the text comes on the
// line before it.
QString totalOf(const QStringList& section)
{
    for (qsizetype i = 1; i < section.size(); ++i)
        if (section[i].contains(QLatin1String("Total:")))
            return section[i - 1] + u' ' + section[i];
    return {};
}

} // namespace

void StationsReportTest::rangeWithoutDataGivesOnePage()
{
    ReportFixture fixture(QString::fromLatin1(StationRows));
    const auto prepared = fixture.build(100, 110, 7, 8);
    QCOMPARE(prepared->pageCount(), 1);
    const QStringList pages = fixture.pdfPages();
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    QVERIFY2(page.contains(QLatin1String("VELMAR SEA ZOOPLANKTON")), qPrintable(page));
    QVERIFY2(page.contains(QLatin1String("Zooplankton")), qPrintable(page));
    QVERIFY2(page.contains(QLatin1String("Page 1 (1)")), qPrintable(page));
    QVERIFY2(!page.contains(QLatin1String("Velmar Sea")), qPrintable(page));
    QVERIFY2(!page.contains(QLatin1String("Station")), qPrintable(page));
}

void StationsReportTest::stationsWithoutQualifyingVisitsLeftOut_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("month1");
    QTest::addColumn<int>("month2");
    QTest::addColumn<QStringList>("bars");

    QTest::newRow("July - August, every station")
        << 0 << 114 << 7 << 8 << QStringList{"Station 12a", "Station 14"};
    QTest::newRow("April - June") << 0 << 114 << 4 << 6 << QStringList{"Station 13"};
    QTest::newRow("one number takes every letter") << 12 << 12 << 7 << 8 << QStringList{"Station 12a"};
    QTest::newRow("September - November") << 0 << 114 << 9 << 11 << QStringList{};
}

void StationsReportTest::stationsWithoutQualifyingVisitsLeftOut()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, month1);
    QFETCH(int, month2);
    QFETCH(QStringList, bars);

    ReportFixture fixture(QString::fromLatin1(StationRows));
    fixture.build(from, to, month1, month2);
    const QStringList pages = fixture.pdfPages();
    QVERIFY(!pages.isEmpty());
    QCOMPARE(stationBars(pages), bars);
    // The report's data links closed their datasets once it was built.
    QVERIFY(!fixture.module().dtsReport10->isActive());
    QVERIFY(!fixture.module().dtsReport11->isActive());
    QVERIFY(!fixture.module().dtsReport12->isActive());
}

void StationsReportTest::twoLayersEachWithItsOwnTaxaAndTotals()
{
    ReportFixture fixture(QString::fromLatin1(StationRows));
    fixture.build(12, 12, 7, 8);
    const QStringList pages = fixture.pdfPages();

    // The layer is what the database's CAST makes of the depths: deeper bound first.
    const QStringList upper = layerSection(pages, QStringLiteral("5.0 - 0.0"));
    const QStringList lower = layerSection(pages, QStringLiteral("10.0 - 5.0"));
    QVERIFY2(!upper.isEmpty() && !lower.isEmpty(), qPrintable(pages.join(u'\n')));

    QVERIFY(!lineWith(upper, QStringLiteral("Arctodiaptomus salinus")).isEmpty());
    QVERIFY(lineWith(upper, QStringLiteral("Brachionus plicatilis")).isEmpty());
    QVERIFY(lineWith(upper, QStringLiteral("Moina mongolica")).isEmpty());
    QCOMPARE(totalOf(upper), QStringLiteral("0.12 Total: 1500.25"));

    QVERIFY(!lineWith(lower, QStringLiteral("Brachionus plicatilis")).isEmpty());
    QVERIFY(!lineWith(lower, QStringLiteral("Moina mongolica")).isEmpty());
    QVERIFY(lineWith(lower, QStringLiteral("Arctodiaptomus salinus")).isEmpty());
    // The query's sums over every count of the layer, not the printed rows added up (13.00).
    QCOMPARE(totalOf(lower), QStringLiteral("2.00 Total: 20.00"));
    QVERIFY(lineWith(lower, QStringLiteral("juveniles")).isEmpty());

    // Counts of a sub-layer are not the layer's.
    QVERIFY(!pages.join(u'\n').contains(QLatin1String("Synchaeta vorax")));
}

void StationsReportTest::formatsOfDatesDepthsAndNumbers()
{
    ReportFixture fixture(QString::fromLatin1(StationRows));
    fixture.build(0, 114, 7, 8);
    const QStringList lines = linesOf(fixture.pdfPages());
    const QString all = lines.join(u'\n');

    QVERIFY2(all.contains(QLatin1String("Depth: 12.5")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("Depth: 3")), qPrintable(all));
    QVERIFY2(!all.contains(QLatin1String("Depth: 3.0")), qPrintable(all));
    // Visits of a station in date order, every year of the season's months.
    QVERIFY(all.indexOf(QLatin1String("10.07.2010")) >= 0);
    QVERIFY(all.indexOf(QLatin1String("10.07.2010")) < all.indexOf(QLatin1String("01.08.2011")));
    // A taxon's biomass with a comma, the layer's sum with a point.
    const QStringList upper = layerSection(QStringList{all}, QStringLiteral("5.0 - 0.0"));
    const QString taxon = lineWith(upper, QStringLiteral("Arctodiaptomus salinus"));
    QVERIFY2(taxon.contains(QLatin1String("1500.25")) && taxon.contains(QLatin1String("0,12")),
             qPrintable(taxon));
    QCOMPARE(totalOf(upper), QStringLiteral("0.12 Total: 1500.25"));
    const QString station14 = lineWith(layerSection(QStringList{all}, QStringLiteral("3.0 - 0.0")),
                                       QStringLiteral("Podonevadne camptonyx"));
    QVERIFY2(station14.contains(QLatin1String("2.00")) && station14.contains(QLatin1String("0,25")),
             qPrintable(station14));
}

void StationsReportTest::fivePagesNumbered()
{
    // Thirty stations with one July visit each, ten taxa in one layer: 75 mm a station.
    QString script;
    const int taxa[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 14};
    for (int station = 1; station <= 30; ++station) {
        script += QStringLiteral("INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) "
                                 "VALUES (%1, %1, '', '2015-07-15', 10);\n")
                      .arg(station);
        script += QStringLiteral("INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, DEPTH_1) "
                                 "VALUES (%1, %1, NULL, 0, 10);\n")
                      .arg(station);
        for (int taxon : taxa)
            script += QStringLiteral("INSERT INTO PLANKTON (ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS) "
                                     "VALUES (%1, %2, %3, 1, 1);\n")
                          .arg(station * 100 + taxon)
                          .arg(station)
                          .arg(taxon);
    }
    ReportFixture fixture(script);
    const auto prepared = fixture.build(0, 114, 7, 8);
    QCOMPARE(prepared->pageCount(), 5);
    const QStringList pages = fixture.pdfPages();
    QCOMPARE(pages.size(), 5);
    QCOMPARE(pagelines::misnumberedPage(pages), QString());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(pages[i].contains(QLatin1String("Velmar Sea")), i > 0);
    QCOMPARE(stationBars(pages).size(), 30);
}

void StationsReportTest::demoCollection()
{
    ReportFixture fixture;
    const auto prepared = fixture.build(0, 114, 7, 8);
    const QStringList pages = fixture.pdfPages();
    const int count = prepared->pageCount();
    QCOMPARE(pages.size(), count);
    QVERIFY(count > 1);
    QCOMPARE(pagelines::misnumberedPage(pages), QString());

    // What the collection holds, asked in another way: the stations and the layers with at least
    // one top-level taxon counted in a top-level sample of July or August.
    const QString qualifying = QStringLiteral(
        "FROM STATIONS_P S JOIN SAMPLES_PL L ON L.STATION = S.ID AND L.PARENT IS NULL "
        "JOIN PLANKTON P ON P.SAMPLE = L.ID JOIN TAXONS_P T ON T.ID = P.TAXON AND T.PARENT IS NULL "
        "WHERE EXTRACT(MONTH FROM S.\"DATE\") BETWEEN 7 AND 8");
    const int stations =
        sqlprobe::value(fixture.params(),
                        QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT S.STATION, S.ST_CHAR ") +
                            qualifying + QStringLiteral(")"))
            .toInt();
    const int layers =
        sqlprobe::value(fixture.params(),
                        QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT S.ID, L.DEPTH_0, L.DEPTH_1 ") +
                            qualifying + QStringLiteral(")"))
            .toInt();
    QVERIFY(stations > 0);
    QCOMPARE(stationBars(pages).size(), stations);
    // A later page, with its header and both columns, to look at.
    QVERIFY(!pagepicture::save(*prepared, 1, QStringLiteral("stations_demo_page2.png")).isNull());
    QCOMPARE(pages.join(u'\n').count(QLatin1String("Total:")), layers);

    // Arial is drawn as Liberation Sans, embedded.
    const QString fonts = pdftext::fonts(fixture.pdfPath());
    QVERIFY2(fonts.contains(QLatin1String("LiberationSans")), qPrintable(fonts));
    for (const QString& line : fonts.split(u'\n', Qt::SkipEmptyParts).mid(2))
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))),
                 qPrintable(line));
}

void StationsReportTest::pictureOfFirstPage()
{
    ReportFixture fixture(QString::fromLatin1(StationRows));
    const auto prepared = fixture.build(0, 114, 7, 8);
    const QImage picture = pagepicture::save(*prepared, 0, QStringLiteral("stations_page1.png"));
    QVERIFY(!picture.isNull());
    // The yellow station bar is there, where the first station's band begins (17 mm from the
    // top, 10 mm from the left edge).
    const double pixelsPerMm = pagepicture::PixelsPerMm;
    QCOMPARE(picture.pixelColor(qRound(90 * pixelsPerMm), qRound(19.5 * pixelsPerMm)), QColor(255, 255, 0));
}

QTEST_MAIN(StationsReportTest)
#include "tst_stations.moc"
