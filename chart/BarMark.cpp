/*
 * Draws a bar's value mark as a graphics item whose origin is the bar's end. boxRect measures the
 * text with the stored font and places the framed box just past the arrow, centred on the origin's
 * height. boundingRect, extent and paint all take their geometry from boxRect, so a new text, font
 * or arrow length moves all three together.
 */
#include "BarMark.h"

#include "PixelFont.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal Padding = 2;
const QColor MarkBack(0xff, 0xff, 0xe1);

} // namespace

TBarMark::TBarMark(const QString& text, const QFont& font, int arrowLength, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_text(text), m_font(pixelFont(font)), m_arrowLength(arrowLength)
{}

QRectF TBarMark::boxRect() const
{
    const QFontMetricsF metrics(m_font);
    // For a 30-pixel-wide text, 13 pixels high, the box is 34 by 17 and starts at (20, -8.5) when
    // the arrow is 20 long.
    const QSizeF size(metrics.horizontalAdvance(m_text) + 2 * Padding, metrics.height() + 2 * Padding);
    return {QPointF(m_arrowLength, -size.height() / 2), size};
}

qreal TBarMark::extent() const
{
    // The extra pixel takes in the frame line on the box's right edge. With a 20-pixel arrow and a
    // 34-pixel box this gives 55.
    return boxRect().right() + 1;
}

QRectF TBarMark::boundingRect() const
{
    // The arrow counts as a one-pixel strip along y = 0. The one-pixel margin on every side takes
    // the frame's pen.
    return boxRect().united(QRectF(0, -0.5, m_arrowLength, 1)).adjusted(-1, -1, 1, 1);
}

void TBarMark::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
    const QRectF box = boxRect();
    painter->setPen(QPen(Qt::black, 0));
    painter->drawLine(QPointF(0, 0), QPointF(m_arrowLength, 0));
    painter->setBrush(MarkBack);
    painter->drawRect(box);
    painter->setFont(m_font);
    painter->drawText(box, Qt::AlignCenter, m_text);
}
