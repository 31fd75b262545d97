/*
 * Builds flat, icon-only tool buttons that never take the focus. Their icon holds the picture for
 * the normal state and a greyed copy for the disabled state.
 */
#include "SpeedButton.h"

#include <QIcon>
#include <QImage>

namespace ui {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void SpeedButton::setGlyph(const QPixmap& picture)
{
    setIcon(glyphIcon(picture));
    // The icon size is set in logical pixels: a 32 by 32 picture with a device pixel ratio of 2
    // gives a 16 by 16 icon.
    setIconSize(picture.size() / picture.devicePixelRatio());
}

QIcon SpeedButton::glyphIcon(const QPixmap& picture)
{
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(greyed(picture), QIcon::Disabled);
    return icon;
}

QPixmap SpeedButton::greyed(const QPixmap& picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Halving the grey and adding 128 squeezes every tone into 128..255, so black (0)
            // becomes 128 and white (255) stays 255. The alpha is kept as it was.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace ui
