#pragma once
// A prepared page drawn at 150 dpi (enough to read the smallest text) into the build folder's
// pictures, to look at and to test colours on.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <report/PageRenderer.h>
#include <report/PreparedReport.h>

#ifndef VELMAR_PICTURES_DIR
#error "the suite's CMakeLists gives VELMAR_PICTURES_DIR"
#endif

namespace pagepicture {

inline constexpr double PixelsPerMm = 150 / 25.4;

// The picture, also saved as `name`; a null image when it can't be saved.
inline QImage save(const report::PreparedReport& prepared, int page, const QString& name)
{
    QImage picture((prepared.pageSize() * PixelsPerMm).toSize(), QImage::Format_RGB32);
    picture.setDotsPerMeterX(qRound(PixelsPerMm * 1000));
    picture.setDotsPerMeterY(qRound(PixelsPerMm * 1000));
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        report::PageRenderer::render(painter, prepared.page(page), QPointF(0, 0), PixelsPerMm);
    }
    QDir().mkpath(QStringLiteral(VELMAR_PICTURES_DIR));
    if (!picture.save(QStringLiteral(VELMAR_PICTURES_DIR "/") + name))
        return {};
    return picture;
}

} // namespace pagepicture
