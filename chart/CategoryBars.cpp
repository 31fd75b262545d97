#include "CategoryBars.h"

#include "BarMark.h"
#include "CategoryColours.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <db/NumberFormat.h>

namespace {

// Above the bars and the axes' grid.
constexpr qreal MarkZ = 50;
// Pixels kept free beyond the longest mark.
constexpr qreal Slack = 8;

} // namespace

TCategoryBars::TCategoryBars(QChart* chart, QObject* parent)
    : TDataSeries(parent), m_chart(chart), m_series(new QHorizontalStackedBarSeries),
      m_categoryAxis(new QBarCategoryAxis), m_valueAxis(new QValueAxis)
{
    m_series->setObjectName(QStringLiteral("Series1"));
    m_series->setBarWidth(0.7);
    m_categoryAxis->setObjectName(QStringLiteral("Series1CategoryAxis"));
    m_valueAxis->setObjectName(QStringLiteral("Series1ValueAxis"));
    m_valueAxis->setLabelFormat(QStringLiteral("%g"));
    m_chart->addSeries(m_series);
    m_chart->addAxis(m_categoryAxis, Qt::AlignLeft);
    m_chart->addAxis(m_valueAxis, Qt::AlignBottom);
    m_series->attachAxis(m_categoryAxis);
    m_series->attachAxis(m_valueAxis);

    // A new range lays the chart out again: not from inside a layout, which would go on with
    // the axes' old geometry.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        placeMarks();
        QMetaObject::invokeMethod(this, &TCategoryBars::fitValueAxis, Qt::QueuedConnection);
    });
    connect(m_valueAxis, &QValueAxis::rangeChanged, this, &TCategoryBars::placeMarks);
}

QString TCategoryBars::markText(double value)
{
    return db::formatFloat(value, QStringLiteral("0.0###"));
}

int TCategoryBars::slot(int index) const
{
    return int(points().size()) - 1 - index;
}

void TCategoryBars::showPoints()
{
    qDeleteAll(m_marks);
    m_marks.clear();
    m_series->clear();
    m_categoryAxis->clear();

    const QList<TChartPoint>& rows = points();
    const int count = int(rows.size());
    QStringList categories;
    for (int index = count - 1; index >= 0; --index) {
        // The axis keeps one slot per distinct text.
        QString category = rows[index].label;
        while (categories.contains(category))
            category += QChar(0x200B);
        categories.append(category);
    }
    m_categoryAxis->append(categories);

    for (int index = 0; index < count; ++index) {
        auto* set = new QBarSet(rows[index].label);
        set->setColor(categoryColour(index));
        set->setBorderColor(Qt::black);
        QList<qreal> values(count, 0.0);
        values[slot(index)] = rows[index].value;
        set->append(values);
        m_series->append(set);

        auto* mark =
            new TBarMark(markText(rows[index].value), m_valueAxis->labelsFont(), ArrowLength, m_chart);
        mark->setZValue(MarkZ);
        mark->setVisible(isActive());
        m_marks.append(mark);
    }
    m_fittedWidth = -1;
    fitValueAxis();
    placeMarks();
}

void TCategoryBars::showActive()
{
    m_series->setVisible(isActive());
    m_categoryAxis->setVisible(isActive());
    m_valueAxis->setVisible(isActive());
    // The white back wall stands behind the axes' plot only.
    m_chart->setPlotAreaBackgroundVisible(isActive());
    for (TBarMark* mark : std::as_const(m_marks))
        mark->setVisible(isActive());
    if (isActive()) {
        m_fittedWidth = -1;
        fitValueAxis();
        placeMarks();
    }
}

void TCategoryBars::fitValueAxis()
{
    // Wide enough that the longest bar's mark still stands inside the plot area. The new range
    // may move the plot's edges by a few pixels (other axis labels): the slack takes those.
    const qreal width = m_chart->plotArea().width();
    if (qAbs(width - m_fittedWidth) < Slack / 2)
        return;
    m_fittedWidth = width;
    double top = 0;
    const QList<TChartPoint>& rows = points();
    for (int index = 0; index < rows.size(); ++index) {
        const qreal room = width - m_marks[index]->extent() - Slack;
        const double value = std::max(0.0, rows[index].value);
        top = std::max(top, room > width / 4 ? value * width / room : value * 4.0 / 3.0);
    }
    m_valueAxis->setRange(0, top > 0 ? top : 1);
    m_valueAxis->applyNiceNumbers();
}

void TCategoryBars::placeMarks()
{
    const QList<TChartPoint>& rows = points();
    for (int index = 0; index < m_marks.size(); ++index) {
        const QPointF end =
            m_chart->mapToPosition(QPointF(std::max(0.0, rows[index].value), slot(index)), m_series);
        m_marks[index]->setPos(end);
    }
}
