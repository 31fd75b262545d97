/*
 * Writes the map to a file as a figure. The suffix chooses the format: PNG writes the window's
 * picture with dots as pixels, and SVG draws the plain picture with each dot as a filled circle.
 * Both go through a QSaveFile: a failed image write cancels it, and only commit() replaces the
 * target. Any failure returns false with a message in *error, which must therefore not be null.
 */
#include "MapFigure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

// Gives circles 8 pixels across.
constexpr qreal DotRadius = 4.0;

QString tr(const char* text)
{
    return QCoreApplication::translate("MapFigure", text);
}

} // namespace

MapFigure::MapFigure(QImage picture, QImage pictureWithDots, QList<Dot> dots)
    : m_picture(std::move(picture)), m_pictureWithDots(std::move(pictureWithDots)), m_dots(std::move(dots))
{}

MapFigure::Format MapFigure::formatOf(const QString& fileName)
{
    // For example, "Map.SVG" is SVG, while "map.svg.bak" has the suffix "bak" and is PNG.
    return QFileInfo(fileName).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0
               ? Format::Svg
               : Format::Png;
}

QString MapFigure::pngFilter()
{
    return tr("PNG picture (*.png)");
}

QString MapFigure::svgFilter()
{
    return tr("SVG drawing (*.svg)");
}

bool MapFigure::save(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (formatOf(fileName) == Format::Png) {
        QImageWriter writer(&file, "png");
        if (!writer.write(m_pictureWithDots)) {
            // Cancelling makes the later commit fail, so the target file is left untouched.
            file.cancelWriting();
            *error = writer.errorString();
            return false;
        }
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        // A picture's pixel is a CSS pixel, so that drawing programs show the figure at its size.
        svg.setResolution(96);
        svg.setSize(m_picture.size());
        // A view box the size of the picture makes one SVG unit one picture pixel, so dot
        // positions need no scaling.
        svg.setViewBox(QRect(QPoint(0, 0), m_picture.size()));
        svg.setTitle(tr("Location of stations"));
        QPainter painter(&svg);
        painter.drawImage(0, 0, m_picture);
        painter.setPen(Qt::NoPen);
        for (const Dot& dot : m_dots) {
            painter.setBrush(dot.colour);
            painter.drawEllipse(QPointF(dot.pixel), DotRadius, DotRadius);
        }
        // The painter is ended before commit so the generator has finished writing the SVG into
        // the file.
        painter.end();
    }
    // Commit replaces the target. A failure here also leaves the old file as it was.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
