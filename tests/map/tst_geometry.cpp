// Degrees to map pixels and the station under a point.
#include "MapGeometry.h"

#include <QtTest>

using namespace mapgeometry;

// Data-driven checks of the pure functions in mapgeometry; no widget is created, so the test runs
// under the appless main at the end.
class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void decimalDegrees_data();
    void decimalDegrees();
    void pixels_data();
    void pixels();
    void findStationAt_data();
    void findStationAt();
};

// The expected value is degrees plus minutes over 60, with the minutes never folded into the sign:
// -1° 30' gives -1 + 0.5 = -0.5, and 44° 75' gives 44 + 1.25 = 45.25.
void TestGeometry::decimalDegrees_data()
{
    QTest::addColumn<int>("deg");
    QTest::addColumn<int>("min");
    QTest::addColumn<double>("degrees");
    QTest::newRow("whole") << 45 << 0 << 45.0;
    QTest::newRow("half") << 59 << 30 << 59.5;
    QTest::newRow("a sixth") << 45 << 10 << 45.0 + 1.0 / 6.0;
    // Minutes are taken as they come.
    QTest::newRow("75 minutes") << 44 << 75 << 45.25;
    QTest::newRow("negative") << -1 << 30 << -0.5;
}

void TestGeometry::decimalDegrees()
{
    QFETCH(int, deg);
    QFETCH(int, min);
    QFETCH(double, degrees);
    QCOMPARE(DegMinToDeg(deg, min), degrees);
}

void TestGeometry::pixels_data()
{
    QTest::addColumn<bool>("longitude");
    QTest::addColumn<int>("deg");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("pixel");
    // The two helpers tag each row with its axis, so one test function serves both conversions.
    auto lon = [](const char* name, int deg, int min, int column) {
        QTest::newRow(name) << true << deg << min << column;
    };
    auto lat = [](const char* name, int deg, int min, int row) {
        QTest::newRow(name) << false << deg << min << row;
    };
    lon("58°00' E, the west edge", 58, 0, 28);
    lon("59°00' E, 130.75", 59, 0, 131);
    lon("59°30' E, 182.125", 59, 30, 182);
    lon("60°00' E, 233.5 to even", 60, 0, 234);
    lon("61°00' E, 336.25", 61, 0, 336);
    lon("62°00' E, the east edge", 62, 0, 439);
    lon("62°18' E, beyond the paint box", 62, 18, 470);
    lon("56°00' E, -177.5 to even", 56, 0, -178);
    lon("64°00' E, 644.5 to even", 64, 0, 644);
    lon("57°00' E, west of the picture", 57, 0, -75);
    // 40 and 20 minutes are no exact sixtieths in a double: no tie is left to round to even.
    lon("58°40' E, 96.4999...", 58, 40, 96);
    lon("61°20' E, 370.5000...", 61, 20, 371);
    lat("47°00' N", 47, 0, 37);
    lat("46°00' N, 181.5 to even", 46, 0, 182);
    lat("45°30' N, 253.75", 45, 30, 254);
    lat("45°00' N", 45, 0, 326);
    lat("45°10' N, 301.92", 45, 10, 302);
    lat("44°00' N, 470.5 to even", 44, 0, 470);
    lat("43°00' N", 43, 0, 615);
    lat("48°00' N, -107.5 to even", 48, 0, -108);
    lat("42°00' N, 759.5 to even", 42, 0, 760);
}

void TestGeometry::pixels()
{
    QFETCH(bool, longitude);
    QFETCH(int, deg);
    QFETCH(int, min);
    QFETCH(int, pixel);
    // The degrees pass through DegMinToDeg first, so the double that reaches the conversion
    // carries its rounding, which the 40' and 20' rows rely on.
    const double degrees = DegMinToDeg(deg, min);
    QCOMPARE(longitude ? LongitudeToX(degrees) : LatitudeToY(degrees), pixel);
}

// A station is hit when the point is at most 2 pixels off on each axis separately, a 5 by 5 square
// rather than a circle; of several hits the earliest in the list wins, and no hit gives -1.
void TestGeometry::findStationAt_data()
{
    QTest::addColumn<QList<QPoint>>("stations");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("index");
    const QList<QPoint> one{{100, 200}};
    QTest::newRow("empty list") << QList<QPoint>{} << QPoint(0, 0) << -1;
    QTest::newRow("on the pixel") << one << QPoint(100, 200) << 0;
    QTest::newRow("2 left, 2 above") << one << QPoint(98, 198) << 0;
    QTest::newRow("2 right, 2 below") << one << QPoint(102, 202) << 0;
    QTest::newRow("3 left") << one << QPoint(97, 200) << -1;
    QTest::newRow("3 right") << one << QPoint(103, 200) << -1;
    QTest::newRow("3 above") << one << QPoint(100, 197) << -1;
    QTest::newRow("3 below, 1 right") << one << QPoint(101, 203) << -1;
    QTest::newRow("two in reach: the earlier")
        << QList<QPoint>{{50, 50}, {100, 200}, {101, 201}} << QPoint(102, 202) << 1;
    QTest::newRow("the later when the earlier is out of reach")
        << QList<QPoint>{{100, 200}, {104, 200}} << QPoint(103, 200) << 1;
    QTest::newRow("three visits at one place: the first")
        << QList<QPoint>{{10, 10}, {300, 400}, {300, 400}, {300, 400}} << QPoint(299, 401) << 1;
    // The extreme coordinates make a plain difference of the two points exceed the int range; the
    // expected answer is still no hit.
    QTest::newRow("far off the picture")
        << QList<QPoint>{{INT_MAX, INT_MIN}} << QPoint(INT_MIN, INT_MAX) << -1;
}

void TestGeometry::findStationAt()
{
    QFETCH(QList<QPoint>, stations);
    QFETCH(QPoint, point);
    QFETCH(int, index);
    TStationInfoArray list;
    for (const QPoint& p : stations)
        list.append(TStationInfo{int(list.size()), {}, {}, p.x(), p.y(), {}, {}, {}});
    // Seeded with a value no row expects, so the comparison proves that a miss writes -1 rather
    // than leaving the output untouched.
    int found = 12345;
    // The return value must agree with whether an index is expected at all.
    QCOMPARE(FindStationAt(list, point, found), index >= 0);
    QCOMPARE(found, index);
}

QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
