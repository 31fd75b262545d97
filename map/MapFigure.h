#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

// The map as a figure for a paper. A PNG holds the picture with its station dots as the window
// shows it; an SVG holds the plain picture, embedded, with the dots as circles over it, so that
// they stay sharp at any size. Written to a temporary file beside the target and renamed into
// place, so that a failed write leaves no partial file and an older figure stays as it was.
class MapFigure
{
public:
    // A station dot: 8 pixels across, centred between the four middle pixels at `pixel`.
    struct Dot
    {
        QPoint pixel;
        QColor colour;
    };

    enum class Format
    {
        Png,
        Svg,
    };

    MapFigure(QImage picture, QImage pictureWithDots, QList<Dot> dots);

    // By the file name's suffix: ".svg" (any case) is SVG, anything else PNG.
    static Format formatOf(const QString& fileName);
    static QString pngFilter();
    static QString svgFilter();

    // False with the reason in `error` when the file can't be written.
    bool save(const QString& fileName, QString* error) const;

private:
    QImage m_picture;
    QImage m_pictureWithDots;
    QList<Dot> m_dots;
};
