/*
 * Shows the category points as a pie on a shared chart. showPoints rebuilds the slices in the
 * order kept in m_sliceOrder and labels each with its share of the total. fitArms runs after each
 * rebuild and on every plot-area change, and rescales the label arms to a fixed pixel length.
 * setValueOrder rebuilds the slices at once.
 */
#include "CategoryPie.h"

#include "CategoryColours.h"

#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>
#include <db/NumberFormat.h>
#include <numeric>

TCategoryPie::TCategoryPie(QChart* chart, QObject* parent)
    : TDataSeries(parent), m_chart(chart), m_series(new QPieSeries)
{
    m_series->setObjectName(QStringLiteral("Series2"));
    m_chart->addSeries(m_series);
    connect(m_chart, &QChart::plotAreaChanged, this, &TCategoryPie::fitArms);
}

QString TCategoryPie::percentText(double percent)
{
    return db::formatFloat(percent, QStringLiteral("0.## %"));
}

void TCategoryPie::setValueOrder(ValueOrder order)
{
    m_valueOrder = order;
    showPoints();
}

void TCategoryPie::showPoints()
{
    m_series->clear();
    const QList<TChartPoint>& rows = points();
    m_sliceOrder.resize(rows.size());
    // The order starts as 0, 1, 2, … and stable_sort keeps equal values in dataset order: values
    // 5, 2, 5 give the order 1, 0, 2.
    std::iota(m_sliceOrder.begin(), m_sliceOrder.end(), 0);
    if (m_valueOrder == ValueOrder::Ascending)
        std::stable_sort(m_sliceOrder.begin(), m_sliceOrder.end(),
                         [&rows](int a, int b) { return rows[a].value < rows[b].value; });

    // Negative values count as zero, both in the sum and in their slice. For 3, -1, 1 the sum is 4
    // and the labels read 75, 0 and 25 %.
    double sum = 0;
    for (const TChartPoint& point : rows)
        sum += std::max(0.0, point.value);
    for (const int index : std::as_const(m_sliceOrder)) {
        const double value = std::max(0.0, rows[index].value);
        // An all-zero or all-negative dataset gives every slice 0 % instead of dividing by zero.
        auto* slice = m_series->append(percentText(sum > 0 ? value * 100 / sum : 0), value);
        // The colour follows the point's dataset index, not its slice position, so a sorted pie
        // still matches the bars and the legend.
        slice->setColor(categoryColour(index));
        slice->setBorderColor(Qt::black);
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelOutside);
    }
    fitArms();
}

void TCategoryPie::showActive()
{
    m_series->setVisible(isActive());
}

void TCategoryPie::fitArms()
{
    // The arm is a share of the radius; keep it at a fixed length in pixels.
    const QRectF area = m_chart->plotArea();
    // With a 400-pixel-square plot and the series' pie size, the radius is 400 × pieSize / 2. At a
    // radius of 200 the arm factor is 20 / 200 = 0.1.
    const qreal radius = std::min(area.width(), area.height()) * m_series->pieSize() / 2;
    // Before the first layout the plot area can be empty; returning here avoids dividing by a zero
    // radius.
    if (radius <= 0)
        return;
    for (QPieSlice* slice : m_series->slices())
        slice->setLabelArmLengthFactor(ArrowLength / radius);
}
