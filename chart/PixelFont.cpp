/*
 * Returns a font with a pixel size. A font already sized in pixels comes back unchanged; any other
 * becomes a copy with the pixel size that QFontInfo reports for it.
 */
#include "PixelFont.h"

#include <QFontInfo>

QFont pixelFont(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font;
    QFont sized = font;
    sized.setPixelSize(QFontInfo(font).pixelSize());
    return sized;
}
