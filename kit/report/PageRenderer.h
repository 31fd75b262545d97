#pragma once

#include "PreparedReport.h"

class QPainter;

namespace report {

// Paints prepared pages on any paint device: the preview's widget, a printer, a PDF writer,
// an image. Positions and sizes are the pages' millimetres scaled to the device; fonts take
// their point sizes at that scale, so the text stands where the layout put it.
class PageRenderer
{
public:
    // A thin line: one pixel at 96 dpi.
    static constexpr double LineWidth = 25.4 / 96;

    // Paints `page` with the paper's top-left corner at `origin` (device pixels) and
    // `pixelsPerMm` device pixels to the millimetre.
    static void render(QPainter& painter, const PreparedPage& page, QPointF origin, double pixelsPerMm);
};

} // namespace report
