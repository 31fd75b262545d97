#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QRgb>

// The pictures of the map window.
class MapImages
{
public:
    static constexpr int MarkerSize = 16;
    static constexpr int BlinkSize = 10;
    static constexpr int ChartWidth = 476;
    static constexpr int ChartHeight = 644;
    // The dots of a station sampled in the date window and of one not sampled.
    static constexpr QRgb SampledColour = qRgb(255, 0, 0);
    static constexpr QRgb IdleColour = qRgb(255, 255, 0);

    // ilMarkers: 0 a red dot, 1 the same dot in yellow, 8 pixels across in the middle of the
    // square, transparent elsewhere.
    static QList<QImage> markers();
    // The frames of the blinking marker on white: a red ring, then a red dot with a cyan centre.
    static QList<QImage> blinkFrames();
    // The picture of the sea, "BITMAP_1", as it is stored (16 colours).
    static QImage seaChart();
    // The same in 32-bit colour, read once: each copy that is painted on becomes a fresh
    // picture of its own, so nothing drawn on one copy shows in another.
    static QImage seaChartToDrawOn();
    // The "Go to station" button's picture, a walking man, and the "Close" button's, an open
    // door, each with its greyed variant; made once per run.
    static QIcon goToStationIcon();
    static QIcon closeIcon();
};
