/*
 * Builds the map picture on a white 476 by 644 image in four layers. First comes the frame band.
 * Next comes the land, with the rivers and then the sea polygon clipped to the chart area. Then
 * the graticule lines are laid over them, and last the degree labels go in the margin. The
 * finished image is reduced to the 16-colour palette. The chart area runs from the first to the
 * last graticule column and from InnerTop to InnerBottom. The coast, rivers and labels are placed
 * through LongitudeToX and LatitudeToY, while the lines and the frame use the fixed column and row
 * lists.
 */
#include "SeaChartPainter.h"

#include "MapGeometry.h"
#include "SeaOutline.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>
#include <ui/ProgramFonts.h>

using mapgeometry::LatitudeToY;
using mapgeometry::LongitudeToX;

namespace {

// All five colours are entries of palette(), so the final reduction to 16 colours keeps them
// exactly.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Land(128, 128, 0);
const QColor Water(0, 255, 255);
const QColor River(0, 0, 255);

constexpr int LabelPixelSize = 11; // Tahoma 8 points
constexpr int LabelGap = 3;        // between a label and the frame

// A river from its source to its mouth, in degrees east and north; the last point lies in the
// water, so the river meets the sea whatever the coast's pixels do.
struct RiverCourse
{
    // The points are drawn as a polyline. Rivers go down before the sea polygon, so the sea covers
    // each river's last stretch inside the water.
    QList<QPointF> points;
    int width;
};

const QList<RiverCourse>& rivers()
{
    static const QList<RiverCourse> courses{
        // North-east, the largest.
        {{{61.98, 46.98}, {61.75, 46.80}, {61.55, 46.62}, {61.35, 46.45}, {61.15, 46.38}, {61.08, 46.33}}, 2},
        // South-west, with a tributary from the west.
        {{{58.05, 43.15}, {58.25, 43.35}, {58.40, 43.50}, {58.55, 43.65}, {58.70, 43.80}, {58.78, 43.95}}, 2},
        {{{58.08, 43.72}, {58.30, 43.62}, {58.475, 43.575}}, 1},
        // South.
        {{{60.75, 43.03}, {60.62, 43.18}, {60.50, 43.25}, {60.48, 43.38}, {60.45, 43.50}}, 2},
        // West, north and east: short rivers of the narrow shores.
        {{{58.02, 45.60}, {58.12, 45.50}, {58.22, 45.58}, {58.33, 45.55}, {58.45, 45.55}}, 1},
        {{{59.70, 47.06}, {59.66, 46.97}, {59.72, 46.88}, {59.75, 46.80}, {59.76, 46.70}}, 1},
        {{{62.05, 44.55}, {61.92, 44.60}, {61.80, 44.52}, {61.70, 44.55}, {61.60, 44.55}}, 1},
    };
    return courses;
}

// Each axis is rounded on its own, for example 61.08° E gives (3.08 / 4) · 411 + 28 = 344.47,
// which becomes column 344. Likewise 46.33° N gives 326 − (1.33 / 2) · 289 = 133.8, which becomes
// row 134.
QPoint toPixel(QPointF lonLat)
{
    return {LongitudeToX(lonLat.x()), LatitudeToY(lonLat.y())};
}

QPolygon toPixels(const QList<QPointF>& lonLat)
{
    QPolygon polygon;
    for (const QPointF& p : lonLat)
        polygon << toPixel(p);
    return polygon;
}

int innerLeft()
{
    return SeaChartPainter::graticuleColumns().first();
}

int innerRight()
{
    return SeaChartPainter::graticuleColumns().last();
}

// QRect built from two points includes both corners, so the area runs from (28, 31) to (439, 612)
// and is 412 by 582 pixels.
QRect chartArea()
{
    return QRect(QPoint(innerLeft(), SeaChartPainter::InnerTop),
                 QPoint(innerRight(), SeaChartPainter::InnerBottom));
}

// The band: black, with white stretches in every other whole degree. Its outer line stays black
// so that a white stretch reads as part of the frame.
void drawFrame(QPainter& p)
{
    // outer is the chart area grown by the band width on every side: (22, 25) to (445, 618), all
    // filled black first.
    const int band = SeaChartPainter::BandWidth;
    const QRect inner = chartArea();
    const QRect outer = inner.adjusted(-band, -band, band, band);
    p.fillRect(outer, Black);

    const QList<int>& columns = SeaChartPainter::graticuleColumns();
    // Every second graticule column is a whole degree: 28, 130, 233, 337, and 439 + 1 = 440. The
    // +1 lets the last stretch reach the inclusive right edge. Pairs are taken from even indices,
    // so 58°–59° and 60°–61° turn white, while 59°–60° and 61°–62° stay black.
    const QList<int> degreeColumns{columns[0], columns[2], columns[4], columns[6], columns[8] + 1};
    // The same is done down the sides with rows 31, 181, 326, 470 and 613. This whitens 47°–46°
    // and 45°–44°.
    const QList<int> degreeRows{SeaChartPainter::InnerTop, SeaChartPainter::graticuleRows()[1],
                                SeaChartPainter::graticuleRows()[3], SeaChartPainter::graticuleRows()[5],
                                SeaChartPainter::InnerBottom + 1};
    // fill = 5 leaves the band's outermost pixel black. For example the top white stretch covers
    // rows 26 to 30, and the bottom one covers 613 to 617, keeping row 618 black.
    const int fill = band - 1;
    for (int i = 0; i + 1 < degreeColumns.size(); i += 2) {
        const int left = degreeColumns[i];
        const int width = degreeColumns[i + 1] - left;
        p.fillRect(left, outer.top() + 1, width, fill, White);
        p.fillRect(left, inner.bottom() + 1, width, fill, White);
    }
    for (int i = 0; i + 1 < degreeRows.size(); i += 2) {
        const int top = degreeRows[i];
        const int height = degreeRows[i + 1] - top;
        p.fillRect(outer.left() + 1, top, fill, height, White);
        p.fillRect(inner.right() + 1, top, fill, height, White);
    }
}

void drawLandAndWater(QPainter& p)
{
    // The land fill covers the whole area; the clip keeps river strokes and the sea polygon out of
    // the frame band.
    p.fillRect(chartArea(), Land);
    p.save();
    p.setClipRect(chartArea());
    for (const RiverCourse& river : rivers()) {
        p.setPen(QPen(River, river.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(toPixels(river.points));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Water);
    // NoPen draws the sea without an outline, so the coast is just the edge between cyan and
    // olive.
    p.drawPolygon(toPixels(geo::SeaOutline::shore()));
    p.restore();
}

void drawGraticule(QPainter& p)
{
    const QRect area = chartArea();
    for (int x : SeaChartPainter::graticuleColumns())
        p.fillRect(x, area.top(), 1, area.height(), Black);
    for (int y : SeaChartPainter::graticuleRows())
        p.fillRect(area.left(), y, area.width(), 1, Black);
    // The left and right edges are the first and last graticule columns, already drawn as
    // verticals. InnerTop and InnerBottom are not in graticuleRows, so they need their own
    // horizontal lines.
    p.fillRect(area.left(), area.top(), area.width(), 1, Black);
    p.fillRect(area.left(), area.bottom(), area.width(), 1, Black);
}

void drawLabels(QPainter& p)
{
    QFont font(ui::ProgramFonts::tahomaFamily());
    font.setPixelSize(LabelPixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    // Whole-pixel glyph positions: a glyph rendered in one colour at a fraction of a pixel
    // loses strokes.
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(Black);
    const int band = SeaChartPainter::BandWidth;
    const QRect outer = chartArea().adjusted(-band, -band, band, band);
    const int lineHeight = p.fontMetrics().height();
    // The whole degrees followed by the degree sign, e.g. "60°".
    const auto label = [](int degrees) { return QString::number(degrees) + QChar(0x00B0); };

    // One label per whole degree above and below the frame, centred on LongitudeToX of that
    // degree. For 60° that is (2 / 4) · 411 + 28 = 233.5, which rounds to the even 234, one pixel
    // right of the graticule column 233.
    for (int lon = int(geo::SeaOutline::westLongitude); lon <= int(geo::SeaOutline::eastLongitude); ++lon) {
        const int x = LongitudeToX(lon);
        const int width = p.fontMetrics().horizontalAdvance(label(lon));
        const int left = x - width / 2;
        p.drawText(QRect(left, outer.top() - LabelGap - lineHeight, width, lineHeight), Qt::AlignCenter,
                   label(lon));
        p.drawText(QRect(left, outer.bottom() + 1 + LabelGap, width, lineHeight), Qt::AlignCenter,
                   label(lon));
    }
    // Latitudes run north to south, centred vertically on their row. Left labels end LabelGap
    // pixels before the frame's outer line, and right labels start LabelGap after it.
    for (int lat = int(geo::SeaOutline::northLatitude); lat >= int(geo::SeaOutline::southLatitude); --lat) {
        const int y = LatitudeToY(lat);
        const int width = p.fontMetrics().horizontalAdvance(label(lat));
        const int top = y - lineHeight / 2;
        p.drawText(QRect(outer.left() - LabelGap - width, top, width, lineHeight), Qt::AlignCenter,
                   label(lat));
        p.drawText(QRect(outer.right() + 1 + LabelGap, top, width, lineHeight), Qt::AlignCenter, label(lat));
    }
}

} // namespace

const QList<int>& SeaChartPainter::graticuleColumns()
{
    static const QList<int> columns{28, 80, 130, 182, 233, 285, 337, 388, 439};
    return columns;
}

const QList<int>& SeaChartPainter::graticuleRows()
{
    static const QList<int> rows{107, 181, 254, 326, 399, 470, 540};
    return rows;
}

const QList<QRgb>& SeaChartPainter::palette()
{
    static const QList<QRgb> colours{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    return colours;
}

QImage SeaChartPainter::draw()
{
    // Checked before any drawing, so a missing font gives a null image that the caller reports,
    // not a picture with wrong labels.
    if (!ui::ProgramFonts::registerTahoma())
        return {};
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(White);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    drawFrame(p);
    drawLandAndWater(p);
    drawGraticule(p);
    drawLabels(p);
    p.end();
    // Each drawn colour already matches a palette entry, and dithering is avoided, so flat areas
    // and lines keep single indexed colours.
    return image.convertToFormat(QImage::Format_Indexed8, palette(), Qt::ThresholdDither | Qt::AvoidDither);
}
