/*
 * Makes the map window's pictures. The sea chart is read from the resource "BITMAP_1"; every other
 * picture is built in code. A station marker is a 16-pixel transparent square with a dot drawn
 * from a table of row spans. The blinking marker's two frames are 10 by 10 pictures spelled out in
 * characters. The two button icons are drawn in code or taken from the image list, then handed to
 * the icon cache under fixed keys.
 */
#include "MapImages.h"

#include <ImageList.h>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <ui/IconCache.h>
#include <ui/SpeedButton.h>

// The ":/map/" paths can only be read once Q_INIT_RESOURCE has run, so seaChart calls this before
// each load.
static void initMapResources()
{
    // The resources of a static library are registered by hand.
    Q_INIT_RESOURCE(velmar_map);
}

namespace {

// First and last column of each row of a marker's dot, rows 4 to 11.
constexpr std::array<std::pair<int, int>, 8> DotRows{
    {{7, 8}, {5, 10}, {5, 10}, {4, 11}, {4, 11}, {5, 10}, {5, 10}, {7, 8}}};
// Row i of DotRows is image row DotTop + i, so the dot covers rows 4 to 11. At its widest it
// covers columns 4 to 11: 8 pixels across in the middle of the 16-pixel square.
constexpr int DotTop = 4;

QImage dot(QRgb colour)
{
    // ARGB32 filled transparent, so only the dot's pixels hide the map where a marker is painted.
    QImage image(MapImages::MarkerSize, MapImages::MarkerSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < int(DotRows.size()); ++i)
        for (int x = DotRows[i].first; x <= DotRows[i].second; ++x)
            image.setPixel(x, DotTop + i, colour);
    return image;
}

// A 10 by 10 frame from a picture of ten rows: '.' white, 'r' red, 'c' cyan.
QImage frame(const std::array<const char*, MapImages::BlinkSize>& rows)
{
    // RGB32 has no alpha, so the white background is hidden by Image2's transparent colour
    // instead. Any character other than 'r' or 'c' becomes white, and each row string must hold at
    // least BlinkSize characters.
    QImage image(MapImages::BlinkSize, MapImages::BlinkSize, QImage::Format_RGB32);
    for (int y = 0; y < MapImages::BlinkSize; ++y)
        for (int x = 0; x < MapImages::BlinkSize; ++x) {
            const char c = rows[y][x];
            image.setPixel(x, y,
                           c == 'r'   ? qRgb(255, 0, 0)
                           : c == 'c' ? qRgb(0, 255, 255)
                                      : qRgb(255, 255, 255));
        }
    return image;
}

} // namespace

QList<QImage> MapImages::markers()
{
    // The order is the marker index: 0 for a station sampled in the date window (red), 1 for one
    // not sampled (yellow).
    return {dot(SampledColour), dot(IdleColour)};
}

QList<QImage> MapImages::blinkFrames()
{
    const QImage ring = frame({"...rrrr...", //
                               ".rr....rr.", //
                               ".r......r.", //
                               "r........r", //
                               "r........r", //
                               "r........r", //
                               "r........r", //
                               ".r......r.", //
                               ".rr....rr.", //
                               "...rrrr..."});
    const QImage dot = frame({"..........", //
                              "...rrrr...", //
                              "..rrrrrr..", //
                              ".rrrrrrrr.", //
                              ".rrrccrrr.", //
                              ".rrrccrrr.", //
                              ".rrrrrrrr.", //
                              "..rrrrrr..", //
                              "...rrrr...", //
                              ".........."});
    // The frames are shown in this order, ring first, then dot.
    return {ring, dot};
}

QImage MapImages::seaChart()
{
    initMapResources();
    return QImage(QStringLiteral(":/map/BITMAP_1"));
}

QImage MapImages::seaChartToDrawOn()
{
    // A function-local static, so the resource is loaded and converted only on the first call.
    static const QImage chart = seaChart().convertToFormat(QImage::Format_RGB32);
    return chart;
}

namespace {

QPixmap walkingMan()
{
    // Drawn antialiased on a transparent 16 by 16 picture: a filled head, then the trunk, arms and
    // legs as 2-pixel strokes with round caps and joins.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body(30, 90, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QPointF(9.5, 2.5), 1.8, 1.8);
    p.setPen(QPen(body, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(9.0, 5.0), QPointF(7.5, 9.5));                                       // trunk
    p.drawPolyline(QPolygonF{QPointF(5.0, 8.0), QPointF(6.5, 5.8), QPointF(9.0, 5.3)});     // back arm
    p.drawPolyline(QPolygonF{QPointF(9.0, 5.3), QPointF(10.5, 7.5), QPointF(12.5, 8.0)});   // front arm
    p.drawPolyline(QPolygonF{QPointF(7.5, 9.5), QPointF(10.0, 11.5), QPointF(10.5, 14.5)}); // front leg
    p.drawPolyline(QPolygonF{QPointF(7.5, 9.5), QPointF(6.5, 12.5), QPointF(3.5, 14.0)});   // back leg
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon MapImages::goToStationIcon()
{
    // The key names the icon in the cache, and glyphIcon builds the button's icon from the pixmap.
    return ui::cachedIcon(QStringLiteral("map/go to station"),
                          [] { return ui::SpeedButton::glyphIcon(walkingMan()); });
}

QIcon MapImages::closeIcon()
{
    // The open-door picture comes from the program's image list rather than being drawn here.
    return ui::cachedIcon(QStringLiteral("map/close"),
                          [] { return ui::SpeedButton::glyphIcon(ImageList().pixmap(ImageList::OpenDoor)); });
}
