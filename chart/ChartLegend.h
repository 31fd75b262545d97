#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QList>
#include <QString>

// One entry of the legend: a category's colour and its name.
struct TLegendEntry
{
    QColor colour;
    QString label;
};

// The chart's legend: a framed row of entries, each a colour swatch and a label, separated by
// lines; entries that don't fit the width wrap to further rows.
class TChartLegend : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit TChartLegend(QGraphicsItem* parent = nullptr);

    const QList<TLegendEntry>& entries() const { return m_entries; }
    void setEntries(const QList<TLegendEntry>& entries);
    void setLegendFont(const QFont& font);

    // The size the legend takes when it may be `maxWidth` wide.
    QSizeF sizeFor(qreal maxWidth) const;
    // Where each entry stands, inside the legend's own rectangle, for its current width.
    QList<QRectF> entryRects() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    qreal entryWidth(int index) const;
    // Rows of entry indexes that fit `maxWidth`.
    QList<QList<int>> rowsFor(qreal maxWidth) const;

    QList<TLegendEntry> m_entries;
    QFont m_font;
};
