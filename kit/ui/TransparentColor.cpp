/*
 * Converts the image to ARGB32 and rewrites each pixel: one whose RGB matches the key becomes 0,
 * and any other pixel keeps its RGB with the alpha forced opaque.
 */
#include "TransparentColor.h"

namespace ui {

QImage withTransparentColor(const QImage& image, const QColor& colour)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared, so the source pixel's alpha doesn't matter.
    const QRgb key = colour.rgb() & RGB_MASK;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = (line[x] & RGB_MASK) == key ? 0 : (line[x] | 0xff000000u);
    }
    return result;
}

} // namespace ui
