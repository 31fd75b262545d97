// The map picture "BITMAP_1" as the program loads it, the marker images, and the agreement of
// the picture with the station positions and the conversion of degrees to pixels.
#include "MapGeometry.h"
#include "MapImages.h"
#include "SeaChartPainter.h"
#include "StationLayout.h"

#include <QGuiApplication>
#include <QtTest>

using mapgeometry::DegMinToDeg;
using mapgeometry::LatitudeToY;
using mapgeometry::LongitudeToX;

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Olive = qRgb(128, 128, 0);
const QRgb Cyan = qRgb(0, 255, 255);
const QRgb Blue = qRgb(0, 0, 255);

const QList<int> Columns{28, 80, 130, 182, 233, 285, 337, 388, 439};
const QList<int> Rows{107, 181, 254, 326, 399, 470, 540};
constexpr int Top = 31;
constexpr int Bottom = 612;

QImage picture()
{
    return MapImages::seaChart().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT

private slots:
    void sizeAndColours();
    void graticule();
    void frameBand();
    void stationsLieInWater();
    void riversReachTheSea();
    void labelsStandAtTheirDegrees();
    void drawnByTheTool();
    void markers();
    void blinkingMarkerFrames();
};

void TestPicture::sizeAndColours()
{
    const QImage stored = MapImages::seaChart();
    QCOMPARE(stored.size(), QSize(476, 644));
    QVERIFY(stored.format() == QImage::Format_Indexed8 && stored.colorCount() <= 16);
    QSet<QRgb> used;
    const QImage rgb = picture();
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            used << rgb.pixel(x, y);
    // Nothing but the chart's own colours: no antialiasing shades.
    QCOMPARE(used, (QSet<QRgb>{Black, White, Olive, Cyan, Blue}));
}

void TestPicture::graticule()
{
    const QImage p = picture();
    for (int x : Columns)
        for (int y = Top; y <= Bottom; ++y)
            QVERIFY2(p.pixel(x, y) == Black, qPrintable(QStringLiteral("column %1, row %2").arg(x).arg(y)));
    for (int y : Rows + QList<int>{Top, Bottom})
        for (int x = Columns.first(); x <= Columns.last(); ++x)
            QVERIFY2(p.pixel(x, y) == Black, qPrintable(QStringLiteral("row %1, column %2").arg(y).arg(x)));
    // Only those: the columns and rows beside them are no lines.
    for (int x = Columns.first() + 1; x < Columns.last(); ++x)
        if (!Columns.contains(x))
            QVERIFY2(p.pixel(x, 300) != Black || p.pixel(x, 301) != Black, qPrintable(QString::number(x)));
    for (int y = Top + 1; y < Bottom; ++y)
        if (!Rows.contains(y))
            QVERIFY2(p.pixel(250, y) != Black || p.pixel(251, y) != Black, qPrintable(QString::number(y)));
}

void TestPicture::frameBand()
{
    const QImage p = picture();
    // Outward from each inner edge: the band is 6 pixels, its outermost black, the other five
    // black or white by whole degrees in turn, then the white margin.
    struct Side
    {
        QPoint inward;         // the step from the band towards the chart
        QList<QPoint> middles; // the inner edge's pixel in the middle of each whole degree
    };
    const auto along = [](bool horizontal, int fixed, const QList<int>& bounds) {
        QList<QPoint> points;
        for (int i = 0; i + 1 < bounds.size(); ++i) {
            const int middle = (bounds[i] + bounds[i + 1]) / 2;
            points << (horizontal ? QPoint(middle, fixed) : QPoint(fixed, middle));
        }
        return points;
    };
    const QList<int> degreeColumns{28, 130, 233, 337, 439};
    const QList<int> degreeRows{Top, 181, 326, 470, Bottom};
    const QList<Side> sides{{{0, 1}, along(true, Top, degreeColumns)},
                            {{0, -1}, along(true, Bottom, degreeColumns)},
                            {{1, 0}, along(false, Columns.first(), degreeRows)},
                            {{-1, 0}, along(false, Columns.last(), degreeRows)}};
    for (const Side& side : sides) {
        QRgb previous = 0;
        for (const QPoint& edge : side.middles) {
            const QRgb fill = p.pixel(edge - side.inward);
            QVERIFY(fill == Black || fill == White);
            QVERIFY2(fill != previous, "two whole degrees in a row of one colour");
            previous = fill;
            for (int i = 1; i <= 5; ++i)
                QCOMPARE(p.pixel(edge - i * side.inward), fill);
            QCOMPARE(p.pixel(edge - 6 * side.inward), Black);
            QCOMPARE(p.pixel(edge - 7 * side.inward), White);
        }
    }
}

void TestPicture::stationsLieInWater()
{
    const QImage p = picture();
    const auto& stations = dbtool::StationLayout::positions();
    QVERIFY(stations.size() > 100);
    for (const dbtool::StationPosition& s : stations) {
        const QPoint pixel(LongitudeToX(DegMinToDeg(s.lonDeg, s.lonMin)),
                           LatitudeToY(DegMinToDeg(s.latDeg, s.latMin)));
        // The whole dot, columns and rows -4 to +3, on water or a graticule line.
        for (int y = pixel.y() - 4; y <= pixel.y() + 3; ++y)
            for (int x = pixel.x() - 4; x <= pixel.x() + 3; ++x)
                QVERIFY2(p.pixel(x, y) == Cyan || p.pixel(x, y) == Black,
                         qPrintable(QStringLiteral("station %1 at %2, %3").arg(s.name()).arg(x).arg(y)));
    }
}

void TestPicture::riversReachTheSea()
{
    const QImage p = picture();
    // Each river, a connected run of blue pixels, touches the water.
    QImage seen(p.size(), QImage::Format_Mono);
    seen.fill(0);
    int rivers = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            if (p.pixel(x, y) != Blue || seen.pixelIndex(x, y))
                continue;
            ++rivers;
            bool reachesWater = false;
            QList<QPoint> todo{{x, y}};
            seen.setPixel(x, y, 1);
            while (!todo.isEmpty()) {
                const QPoint at = todo.takeLast();
                // Two pixels on: a river goes on beyond a graticule line it crosses.
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const QPoint next = at + QPoint(dx, dy);
                        if (!p.rect().contains(next))
                            continue;
                        reachesWater = reachesWater || p.pixel(next) == Cyan;
                        if (p.pixel(next) == Blue && !seen.pixelIndex(next)) {
                            seen.setPixel(next, 1);
                            todo.append(next);
                        }
                    }
            }
            QVERIFY2(reachesWater,
                     qPrintable(QStringLiteral("the river at %1, %2 ends on land").arg(x).arg(y)));
        }
    QVERIFY(rivers >= 3);
}

void TestPicture::labelsStandAtTheirDegrees()
{
    const QImage p = picture();
    // The middle of the ink of a label in a box of the margin.
    const auto inkCentre = [&p](const QRect& box) {
        QRect ink;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (p.pixel(x, y) == Black)
                    ink |= QRect(x, y, 1, 1);
        return ink.isNull() ? QPointF(-100, -100) : QRectF(ink).center();
    };
    // Degree labels are about 17 pixels wide and 11 high; the tolerance allows for the degree
    // sign that makes a label's ink lopsided.
    for (int lon = 58; lon <= 62; ++lon) {
        const int x = LongitudeToX(lon);
        for (const QRect& margin : {QRect(x - 12, 0, 25, 24), QRect(x - 12, 620, 25, 24)})
            QVERIFY2(qAbs(inkCentre(margin).x() - (x + 0.5)) <= 2.5, qPrintable(QString::number(lon)));
    }
    for (int lat = 47; lat >= 43; --lat) {
        const int y = LatitudeToY(lat);
        for (const QRect& margin : {QRect(0, y - 7, 21, 14), QRect(447, y - 7, 29, 14)})
            QVERIFY2(qAbs(inkCentre(margin).y() - (y + 0.5)) <= 2.0, qPrintable(QString::number(lat)));
    }
}

void TestPicture::drawnByTheTool()
{
    // The committed picture is what the tool draws from the outline now.
    const QImage drawn = SeaChartPainter::draw();
    QVERIFY2(!drawn.isNull(), "Tahoma is not installed (fonts-wine)");
    QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), picture());
}

void TestPicture::markers()
{
    const QList<QImage> ilMarkers = MapImages::markers();
    QCOMPARE(ilMarkers.size(), 2);
    // The dot's columns on each of its rows.
    const QMap<int, std::pair<int, int>> dot{{4, {7, 8}},  {5, {5, 10}}, {6, {5, 10}},  {7, {4, 11}},
                                             {8, {4, 11}}, {9, {5, 10}}, {10, {5, 10}}, {11, {7, 8}}};
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(255, 255, 0)};
    for (int i = 0; i < 2; ++i) {
        const QImage& image = ilMarkers[i];
        QCOMPARE(image.size(), QSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inDot = dot.contains(y) && dot[y].first <= x && x <= dot[y].second;
                const QRgb pixel = image.pixel(x, y);
                QVERIFY2(inDot ? pixel == (colours[i] | 0xff000000u) : qAlpha(pixel) == 0,
                         qPrintable(QStringLiteral("image %1 at %2, %3").arg(i).arg(x).arg(y)));
            }
    }
}

void TestPicture::blinkingMarkerFrames()
{
    const QList<QImage> frames = MapImages::blinkFrames();
    QCOMPARE(frames.size(), 2);
    const auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == (colour | 0xff000000u) ? 1 : 0;
        return n;
    };
    for (const QImage& frame : frames)
        QCOMPARE(frame.size(), QSize(10, 10));
    // A red ring 10 pixels across, white inside; then a red dot with a cyan centre.
    const QImage& ring = frames[0];
    QCOMPARE(ring.pixel(0, 4), qRgb(255, 0, 0));
    QCOMPARE(ring.pixel(9, 5), qRgb(255, 0, 0));
    QCOMPARE(ring.pixel(4, 4), White);
    QCOMPARE(count(ring, qRgb(0, 255, 255)), 0);
    const QImage& dot = frames[1];
    QCOMPARE(dot.pixel(4, 4), qRgb(0, 255, 255));
    QVERIFY(count(dot, qRgb(255, 0, 0)) > count(dot, qRgb(0, 255, 255)));
    QCOMPARE(count(dot, qRgb(255, 0, 0)) + count(dot, qRgb(0, 255, 255)) + count(dot, White), 100);
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
