/*
 * Abstract base for a chart series fed by a dataset. Each setter stores its value and calls
 * readPoints. readPoints rebuilds the points, calls the subclass's showPoints and emits
 * pointsChanged. setActive only hands over to showActive. A subclass supplies the drawing through
 * the two pure virtual methods.
 */
#include "DataSeries.h"

#include <db/DataSet.h>
#include <db/Field.h>

TDataSeries::TDataSeries(QObject* parent) : QObject(parent) {}

void TDataSeries::setDataSet(db::DataSet* dataSet)
{
    m_dataSet = dataSet;
    readPoints();
}

void TDataSeries::setLabelSource(const QString& column)
{
    m_labelSource = column;
    readPoints();
}

void TDataSeries::setValueSource(const QString& column)
{
    m_valueSource = column;
    readPoints();
}

void TDataSeries::setActive(bool active)
{
    m_active = active;
    showActive();
}

void TDataSeries::readPoints()
{
    QList<TChartPoint> points;
    // Until both columns are named there is nothing to read.
    if (m_dataSet && m_dataSet->isActive() && !m_labelSource.isEmpty() && !m_valueSource.isEmpty()) {
        const db::Field* label = m_dataSet->field(m_labelSource);
        const db::Field* value = m_dataSet->field(m_valueSource);
        // fetchAll runs before recordCount, so the count covers every row and not just those
        // fetched so far.
        m_dataSet->fetchAll();
        const int rows = m_dataSet->recordCount();
        points.reserve(rows);
        for (int row = 0; row < rows; ++row)
            points.append({label->displayText(row), value->isNull(row) ? 0.0 : value->value(row).toDouble()});
    }
    // When any condition fails, the points become empty but are still shown and signalled. If a
    // field lookup throws, the new column name stays stored and the old points remain.
    m_points = points;
    showPoints();
    emit pointsChanged();
}
