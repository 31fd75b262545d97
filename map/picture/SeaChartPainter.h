#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

// Draws the map picture "BITMAP_1" from the sea's outline (geo::SeaOutline), so that the water
// lies exactly where the stations are: a chart of 476 by 644 pixels in the 16 standard colours,
// without antialiasing. Land olive, water cyan, rivers blue, black graticule lines every half
// degree, a 6-pixel frame band black and white in alternate whole degrees, degree labels in the
// white margin. The coast, the rivers and the labels are placed by the map's own conversion of
// degrees to pixels; the graticule and the frame stand at fixed columns and rows of the
// picture, which that conversion meets within a few pixels.
class SeaChartPainter
{
public:
    static constexpr int Width = 476;
    static constexpr int Height = 644;

    // The frame's inner edges and the graticule, in picture pixels.
    static const QList<int>& graticuleColumns(); // 58° E to 62° E by half degrees, edges included
    static const QList<int>& graticuleRows();    // 46.5° N to 43.5° N by half degrees
    static constexpr int InnerTop = 31;
    static constexpr int InnerBottom = 612;
    static constexpr int BandWidth = 6;

    // The standard 16 colours, in their usual order.
    static const QList<QRgb>& palette();

    // The picture; null when the labels' font, Tahoma, can't be found.
    static QImage draw();
};
