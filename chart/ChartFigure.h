#pragma once

#include <QCoreApplication>
#include <QRectF>
#include <QString>

class QGraphicsScene;
class QPainter;

// The chart as a figure for a paper: a part of a scene drawn into a PNG at print resolution, an
// SVG or a PDF, 16 cm wide. A file is written whole or not at all: a failed write leaves the
// file as it was.
class TChartFigure
{
    Q_DECLARE_TR_FUNCTIONS(TChartFigure)

public:
    static constexpr double WidthCm = 16;
    static constexpr int Dpi = 300;

    // The file dialog's filters, PNG first.
    static QString fileFilters();
    // The suffix that the filter asks for ("png", "svg", "pdf"), empty for an unknown filter.
    static QString suffixOfFilter(const QString& filter);

    // Draws `source` of `scene` into `target`, keeping its proportions.
    static void render(QGraphicsScene* scene, const QRectF& source, QPainter* painter, const QRectF& target);
    // Writes the figure in the format its suffix names; false with the reason in `error`.
    static bool save(QGraphicsScene* scene, const QRectF& source, const QString& fileName, QString* error);

    // The PNG's width in pixels: 16 cm at 300 dpi.
    static int pngWidth();
};
