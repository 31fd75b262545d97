#pragma once

#include <QColor>
#include <QImage>

namespace ui {

// A copy of `image` with alpha in which every pixel of exactly `colour` is fully transparent and
// every other pixel fully opaque, as bitmaps with a transparent colour are drawn.
QImage withTransparentColor(const QImage& image, const QColor& colour);

} // namespace ui
