#pragma once

#include "DataSeries.h"

#include <QList>

class TBarMark;
class QBarCategoryAxis;
class QChart;
class QHorizontalStackedBarSeries;
class QValueAxis;

// Horizontal bars, one per category and each in its own colour, the first category at the top,
// each bar's value written at its end. The value axis is at the bottom and leaves room for the
// marks. One bar set per category, stacked: a bar set has a single colour, and the sets' zero
// values at the other categories draw nothing.
class TCategoryBars : public TDataSeries
{
    Q_OBJECT

public:
    static constexpr int ArrowLength = 20;

    explicit TCategoryBars(QChart* chart, QObject* parent = nullptr);

    QHorizontalStackedBarSeries* series() const { return m_series; }
    QBarCategoryAxis* categoryAxis() const { return m_categoryAxis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }
    // One mark per category, in the order of the points.
    const QList<TBarMark*>& marks() const { return m_marks; }

    // The text of a bar's mark.
    static QString markText(double value);

protected:
    void showPoints() override;
    void showActive() override;

private:
    // The position of point `index` on the category axis: the first category at the top.
    int slot(int index) const;
    void fitValueAxis();
    void placeMarks();

    QChart* m_chart;
    QHorizontalStackedBarSeries* m_series;
    QBarCategoryAxis* m_categoryAxis;
    QValueAxis* m_valueAxis;
    QList<TBarMark*> m_marks;
    qreal m_fittedWidth = -1;
};
