/*
 * Lays out and draws the chart's legend. rowsFor packs the entries into rows greedily, and both
 * sizeFor and entryRects use it. The owner calls sizeFor to choose the legend's geometry, and
 * paint then calls entryRects at the width it was given. Those rows match the ones sizeFor
 * counted: each row fits inside the widest row, and each break point also overflowed that width.
 * Changing the entries or the font asks the layout for new geometry and schedules a repaint;
 * nothing is cached between calls.
 */
#include "ChartLegend.h"

#include "PixelFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

// All four are in item coordinates, so one unit is one pixel on screen.
constexpr qreal Frame = 4;    // from the frame to the entries
constexpr qreal Swatch = 10;  // side of the colour square
constexpr qreal Gap = 4;      // between the square and the label
constexpr qreal Divider = 12; // between two entries, with the dividing line in its middle

} // namespace

TChartLegend::TChartLegend(QGraphicsItem* parent) : QGraphicsWidget(parent) {}

void TChartLegend::setEntries(const QList<TLegendEntry>& entries)
{
    m_entries = entries;
    updateGeometry();
    update();
}

void TChartLegend::setLegendFont(const QFont& font)
{
    // The font is converted to pixel size, so the legend keeps the same proportions on a picture
    // or a printer as on screen.
    m_font = pixelFont(font);
    updateGeometry();
    update();
}

qreal TChartLegend::entryWidth(int index) const
{
    // The divider is not part of an entry's width; rowsFor and sizeFor add it between entries.
    return Swatch + Gap + QFontMetricsF(m_font).horizontalAdvance(m_entries[index].label);
}

QList<QList<int>> TChartLegend::rowsFor(qreal maxWidth) const
{
    QList<QList<int>> rows;
    qreal used = 0;
    for (int index = 0; index < m_entries.size(); ++index) {
        const qreal width = entryWidth(index);
        // A new row starts for the first entry, or when the entry plus a divider would pass the
        // inner width. An entry wider than the limit still gets a row of its own, so the legend
        // can end up wider than maxWidth. Example: maxWidth 100 gives a limit of 92; entries of
        // 40, 40 and 40 give 40, then 40+12+40 = 92 (not over 92, so same row), then 92+12+40 =
        // 144, which starts a second row.
        if (rows.isEmpty() || used + Divider + width > maxWidth - 2 * Frame) {
            rows.append(QList<int>{index});
            used = width;
        } else {
            rows.last().append(index);
            used += Divider + width;
        }
    }
    return rows;
}

QSizeF TChartLegend::sizeFor(qreal maxWidth) const
{
    // With no entries the legend takes no space, so placeLegend reserves only its margins.
    if (m_entries.isEmpty())
        return {0, 0};
    const QList<QList<int>> rows = rowsFor(maxWidth);
    qreal widest = 0;
    for (const QList<int>& row : rows) {
        qreal width = Divider * (row.size() - 1);
        for (const int index : row)
            width += entryWidth(index);
        widest = std::max(widest, width);
    }
    // A row is as tall as the font, but never shorter than the swatch.
    const qreal rowHeight = std::max(Swatch, QFontMetricsF(m_font).height());
    return {widest + 2 * Frame, rows.size() * rowHeight + 2 * Frame};
}

QList<QRectF> TChartLegend::entryRects() const
{
    // The rects are indexed by entry, not by row, so paint can pair each rect with
    // m_entries[index].
    QList<QRectF> rects(m_entries.size());
    const qreal rowHeight = std::max(Swatch, QFontMetricsF(m_font).height());
    qreal top = Frame;
    for (const QList<int>& row : rowsFor(size().width())) {
        qreal left = Frame;
        for (const int index : row) {
            rects[index] = QRectF(left, top, entryWidth(index), rowHeight);
            left += entryWidth(index) + Divider;
        }
        top += rowHeight;
    }
    return rects;
}

void TChartLegend::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/)
{
    if (m_entries.isEmpty())
        return;
    // A pen width of 0 draws a cosmetic line, one device pixel wide at any scale.
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(QPointF(0, 0), size()));
    painter->setFont(m_font);
    const QList<QRectF> rects = entryRects();
    for (int index = 0; index < rects.size(); ++index) {
        const QRectF& entry = rects[index];
        const QRectF swatch(entry.left(), entry.center().y() - Swatch / 2, Swatch, Swatch);
        painter->setBrush(m_entries[index].colour);
        painter->drawRect(swatch);
        // The text starts just after the swatch and the gap, and is centred vertically like the
        // swatch.
        painter->drawText(entry.adjusted(Swatch + Gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          m_entries[index].label);
        // A line before every entry that follows another in its row.
        const bool follows = index > 0 && qFuzzyCompare(rects[index - 1].top() + 1, entry.top() + 1);
        // Both tops are shifted by 1 because qFuzzyCompare does not work when a value is zero.
        // Entries with the same top are in the same row, so the first entry of each row gets no
        // line.
        if (follows) {
            // The line is drawn in the middle of the Divider gap left by entryRects.
            const qreal x = entry.left() - Divider / 2;
            painter->drawLine(QPointF(x, entry.top()), QPointF(x, entry.bottom()));
        }
    }
}
