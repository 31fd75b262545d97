/*
 * Exports a region of a graphics scene as a PNG, SVG or PDF figure 16 cm wide. save checks the
 * suffix and the region, then has writePng, writeSvg or writePdf draw into a memory buffer through
 * the shared render. Only then does it copy the bytes into a QSaveFile, which is committed whole
 * or cancelled. The Formats table feeds the dialog's filters and maps a chosen filter back to its
 * suffix; both directions translate the same texts with tr.
 */
#include "ChartFigure.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

namespace {

constexpr double CmPerInch = 2.54;

struct Format
{
    const char* suffix;
    const char* filter;
};

// Table order sets the filter order, PNG first. The filter texts are only marked here and are
// translated where they are used.
const Format Formats[] = {
    {"png", QT_TRANSLATE_NOOP("TChartFigure", "PNG image (*.png)")},
    {"svg", QT_TRANSLATE_NOOP("TChartFigure", "SVG drawing (*.svg)")},
    {"pdf", QT_TRANSLATE_NOOP("TChartFigure", "PDF document (*.pdf)")},
};

// Keeps the source's proportions: an 800 × 600 source gives 12 cm.
double heightCm(const QRectF& source)
{
    return TChartFigure::WidthCm * source.height() / source.width();
}

bool writePng(QGraphicsScene* scene, const QRectF& source, QIODevice* device)
{
    const int width = TChartFigure::pngWidth();
    // For an 800 × 600 source the image is 1890 by lround(1417.5) = 1418 pixels.
    QImage image(width, int(std::lround(width * source.height() / source.width())), QImage::Format_RGB32);
    // 300 / 2.54 × 100 = 11811.02, stored as 11811 dots per metre, so viewers read the image as
    // 300 dpi.
    const int dotsPerMeter = int(std::lround(TChartFigure::Dpi / CmPerInch * 100));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage's pixels are uninitialised, and RGB32 has no alpha, so the background must be
    // painted before the scene.
    image.fill(Qt::white);
    {
        // The painter lives only in this block, so drawing has ended before the image is saved.
        QPainter painter(&image);
        TChartFigure::render(scene, source, &painter, image.rect());
    }
    return image.save(device, "PNG");
}

bool writeSvg(QGraphicsScene* scene, const QRectF& source, QIODevice* device, const QString& title)
{
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    svg.setTitle(title);
    // Drawn in the chart's own units, shown 16 cm wide.
    const int width = TChartFigure::pngWidth();
    svg.setSize(QSize(width, int(std::lround(width * source.height() / source.width()))));
    svg.setResolution(TChartFigure::Dpi);
    svg.setViewBox(QRectF(QPointF(0, 0), source.size()));
    QPainter painter;
    // A painter that cannot start on the generator reports failure, which save turns into its
    // "could not be drawn" error.
    if (!painter.begin(&svg))
        return false;
    TChartFigure::render(scene, source, &painter, QRectF(QPointF(0, 0), source.size()));
    return painter.end();
}

bool writePdf(QGraphicsScene* scene, const QRectF& source, QIODevice* device, const QString& title)
{
    QPdfWriter pdf(device);
    pdf.setTitle(title);
    pdf.setResolution(TChartFigure::Dpi);
    // The page is exactly the figure's size in millimetres with no margins, so the painter's
    // viewport covers the whole figure.
    pdf.setPageLayout(QPageLayout(
        QPageSize(QSizeF(TChartFigure::WidthCm * 10, heightCm(source) * 10), QPageSize::Millimeter),
        QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    // The viewport is in device pixels at the writer's 300 dpi resolution.
    TChartFigure::render(scene, source, &painter, QRectF(painter.viewport()));
    return painter.end();
}

} // namespace

QString TChartFigure::fileFilters()
{
    QStringList filters;
    for (const Format& format : Formats)
        filters.append(tr(format.filter));
    return filters.join(QStringLiteral(";;"));
}

// Compares against the translated texts, so the filter passed in must come from fileFilters in the
// same language.
QString TChartFigure::suffixOfFilter(const QString& filter)
{
    for (const Format& format : Formats)
        if (filter == tr(format.filter))
            return QString::fromLatin1(format.suffix);
    return {};
}

int TChartFigure::pngWidth()
{
    // 16 / 2.54 × 300 = 1889.76, rounded to 1890.
    return int(std::lround(WidthCm / CmPerInch * Dpi));
}

void TChartFigure::render(QGraphicsScene* scene, const QRectF& source, QPainter* painter,
                          const QRectF& target)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    // When the target's proportions differ from the source's, the scene is scaled to fit inside
    // the target without being stretched.
    scene->render(painter, target, source, Qt::KeepAspectRatio);
}

bool TChartFigure::save(QGraphicsScene* scene, const QRectF& source, const QString& fileName, QString* error)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Fills *error and returns false, so error must not be null for any failing path.
    const auto fail = [&](const QString& reason) {
        *error =
            tr("The figure could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(fileName), reason);
        return false;
    };
    // The suffix was lowered, so "Figure.PNG" is accepted.
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") && suffix != QLatin1String("pdf"))
        return fail(tr("Unknown picture format \"%1\"; use .png, .svg or .pdf.").arg(suffix));
    // An empty rectangle has no width or height, and the writers divide by its width.
    if (source.isEmpty())
        return fail(tr("The chart has no size."));

    // Drawn in memory first: the file then takes one write, whose length tells a full disk
    // (a short write) from a whole file.
    QBuffer picture;
    picture.open(QIODevice::WriteOnly);
    const QString title = QFileInfo(fileName).completeBaseName();
    bool drawn = false;
    if (suffix == QLatin1String("png"))
        drawn = writePng(scene, source, &picture);
    else if (suffix == QLatin1String("svg"))
        drawn = writeSvg(scene, source, &picture, title);
    else
        drawn = writePdf(scene, source, &picture, title);
    // A writer can report success yet leave nothing in the buffer; both cases count as a failed
    // drawing.
    if (!drawn || picture.data().isEmpty())
        return fail(tr("The picture could not be drawn."));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // A short write with no device error still fails, with its own message.
    if (file.write(picture.data()) != picture.data().size()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : tr("Only part of the figure could be written.");
        // Discards the temporary file so the existing file at fileName stays as it was.
        file.cancelWriting();
        return fail(reason);
    }
    // The new file takes the place of the old one only here; a failed commit is reported with the
    // file's own reason.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
