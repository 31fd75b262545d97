#include "PageRenderer.h"

#include <QPaintDevice>
#include <QPainter>

namespace report {

namespace {

class Mapper
{
public:
    Mapper(QPointF origin, double scale) : m_origin(origin), m_scale(scale) {}
    QPointF point(QPointF mm) const { return m_origin + mm * m_scale; }
    QRectF rect(const QRectF& mm) const { return QRectF(point(mm.topLeft()), mm.size() * m_scale); }
    double length(double mm) const { return mm * m_scale; }

private:
    QPointF m_origin;
    double m_scale;
};

QPen thinPen(const Mapper& map)
{
    QPen pen(Qt::black);
    pen.setWidthF(map.length(PageRenderer::LineWidth));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawFrame(QPainter& painter, const QRectF& box, FrameEdges edges, const Mapper& map)
{
    if (!edges)
        return;
    painter.setPen(thinPen(map));
    if (edges & FrameEdge::Left)
        painter.drawLine(box.topLeft(), box.bottomLeft());
    if (edges & FrameEdge::Top)
        painter.drawLine(box.topLeft(), box.topRight());
    if (edges & FrameEdge::Right)
        painter.drawLine(box.topRight(), box.bottomRight());
    if (edges & FrameEdge::Bottom)
        painter.drawLine(box.bottomLeft(), box.bottomRight());
}

void drawText(QPainter& painter, const PreparedText& text, const Mapper& map, double pointScale)
{
    const QRectF box = map.rect(text.box);
    if (text.fill.isValid())
        painter.fillRect(box, text.fill);
    if (!text.lines.empty()) {
        if (text.overflows) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
        }
        painter.setFont(text.font.toQFont(text.font.pointSize * pointScale));
        painter.setPen(text.font.colour);
        for (const TextLine& line : text.lines)
            painter.drawText(map.point(line.baseline), line.text);
        if (text.overflows)
            painter.restore();
    }
    drawFrame(painter, box, text.frame, map);
}

void drawShape(QPainter& painter, const PreparedShape& shape, const Mapper& map)
{
    const QRectF box = map.rect(shape.box);
    painter.setPen(thinPen(map));
    painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
    if (shape.kind == ShapeKind::RoundRectangle) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = map.length(shape.cornerRadius);
        painter.drawRoundedRect(box, radius, radius);
        painter.restore();
    } else {
        painter.drawRect(box);
    }
    painter.setBrush(Qt::NoBrush);
}

} // namespace

void PageRenderer::render(QPainter& painter, const PreparedPage& page, QPointF origin, double pixelsPerMm)
{
    const Mapper map(origin, pixelsPerMm);
    // A font's point size becomes pixels at the device's own resolution; this makes it the
    // page's scale instead.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    const double pointScale = pixelsPerMm * 25.4 / dpi;
    painter.save();
    for (const PreparedItem& item : page.items) {
        if (const auto* text = std::get_if<PreparedText>(&item))
            drawText(painter, *text, map, pointScale);
        else if (const auto* shape = std::get_if<PreparedShape>(&item))
            drawShape(painter, *shape, map);
        else if (const auto* line = std::get_if<PreparedLine>(&item)) {
            painter.setPen(thinPen(map));
            painter.drawLine(map.point(line->from), map.point(line->to));
        }
    }
    painter.restore();
}

} // namespace report
