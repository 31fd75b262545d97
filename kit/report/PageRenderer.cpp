#include "PageRenderer.h"

#include <QPaintDevice>
#include <QPainter>
#include <optional>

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

// Draws the items of one page, setting the painter's font and pen only when they change: a
// PDF page otherwise repeats them for every text.
class PageDrawing
{
public:
    PageDrawing(QPainter& painter, const Mapper& map, double pointScale)
        : m_painter(painter), m_map(map), m_pointScale(pointScale)
    {
        m_thinPen.setWidthF(map.length(PageRenderer::LineWidth));
        m_thinPen.setCapStyle(Qt::FlatCap);
    }

    void text(const PreparedText& text)
    {
        const QRectF box = m_map.rect(text.box);
        if (text.fill.isValid())
            m_painter.fillRect(box, text.fill);
        if (!text.lines.empty()) {
            useFont(text.font);
            // Text takes only the pen's colour. With the outlines' own pen in that colour, a page
            // that goes from text to shapes and back doesn't set its pen at each change.
            QPen pen = m_thinPen;
            pen.setColor(text.font.colour);
            usePen(pen);
            // Clipping costs a saved state; only text that reaches beyond its box needs it.
            if (text.overflows) {
                m_painter.save();
                m_painter.setClipRect(box, Qt::IntersectClip);
            }
            for (const TextLine& line : text.lines)
                m_painter.drawText(m_map.point(line.baseline), line.text);
            if (text.overflows)
                m_painter.restore();
        }
        frame(box, text.frame);
    }

    void shape(const PreparedShape& shape)
    {
        const QRectF box = m_map.rect(shape.box);
        usePen(m_thinPen);
        m_painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
        if (shape.kind == ShapeKind::RoundRectangle) {
            m_painter.setRenderHint(QPainter::Antialiasing, true);
            const double radius = m_map.length(shape.cornerRadius);
            m_painter.drawRoundedRect(box, radius, radius);
            m_painter.setRenderHint(QPainter::Antialiasing, false);
        } else {
            m_painter.drawRect(box);
        }
        m_painter.setBrush(Qt::NoBrush);
    }

    void line(const PreparedLine& line)
    {
        usePen(m_thinPen);
        m_painter.drawLine(m_map.point(line.from), m_map.point(line.to));
    }

private:
    void frame(const QRectF& box, FrameEdges edges)
    {
        if (!edges)
            return;
        usePen(m_thinPen);
        if (edges & FrameEdge::Left)
            m_painter.drawLine(box.topLeft(), box.bottomLeft());
        if (edges & FrameEdge::Top)
            m_painter.drawLine(box.topLeft(), box.topRight());
        if (edges & FrameEdge::Right)
            m_painter.drawLine(box.topRight(), box.bottomRight());
        if (edges & FrameEdge::Bottom)
            m_painter.drawLine(box.bottomLeft(), box.bottomRight());
    }

    void useFont(const TemplateFont& font)
    {
        if (m_font && *m_font == font)
            return;
        m_font = font;
        m_painter.setFont(font.toQFont(font.pointSize * m_pointScale));
    }

    void usePen(const QPen& pen)
    {
        if (m_pen && *m_pen == pen)
            return;
        m_pen = pen;
        m_painter.setPen(pen);
    }

    QPainter& m_painter;
    const Mapper& m_map;
    double m_pointScale;
    QPen m_thinPen{Qt::black};
    std::optional<TemplateFont> m_font;
    std::optional<QPen> m_pen;
};

} // namespace

void PageRenderer::render(QPainter& painter, const PreparedPage& page, QPointF origin, double pixelsPerMm)
{
    const Mapper map(origin, pixelsPerMm);
    // A font's point size becomes pixels at the device's own resolution; this makes it the
    // page's scale instead.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    const double pointScale = pixelsPerMm * 25.4 / dpi;
    painter.save();
    PageDrawing drawing(painter, map, pointScale);
    for (const PreparedItem& item : page.items) {
        if (const auto* text = std::get_if<PreparedText>(&item))
            drawing.text(*text);
        else if (const auto* shape = std::get_if<PreparedShape>(&item))
            drawing.shape(*shape);
        else if (const auto* line = std::get_if<PreparedLine>(&item))
            drawing.line(*line);
    }
    painter.restore();
}

} // namespace report
