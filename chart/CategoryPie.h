#pragma once

#include "DataSeries.h"

class QChart;
class QPieSeries;
class QPieSlice;

// A pie of the categories, each slice in its category's colour and marked with its percentage
// of the whole on an arm of a fixed length. No small slices are grouped together.
class TCategoryPie : public TDataSeries
{
    Q_OBJECT

public:
    static constexpr int ArrowLength = 20;

    // Slices by ascending value, or in the dataset's order.
    enum class ValueOrder
    {
        Ascending,
        None
    };

    explicit TCategoryPie(QChart* chart, QObject* parent = nullptr);

    QPieSeries* series() const { return m_series; }
    ValueOrder valueOrder() const { return m_valueOrder; }
    void setValueOrder(ValueOrder order);
    // The point each slice shows, slice by slice.
    const QList<int>& sliceOrder() const { return m_sliceOrder; }

    static QString percentText(double percent);

protected:
    void showPoints() override;
    void showActive() override;

private:
    void fitArms();

    QChart* m_chart;
    QPieSeries* m_series;
    ValueOrder m_valueOrder = ValueOrder::Ascending;
    QList<int> m_sliceOrder;
};
