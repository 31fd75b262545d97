#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <db/DataSet.h>

// One point of a category chart: the category's label and its value.
struct TChartPoint
{
    QString label;
    double value = 0;
};

// A series bound to a dataset: one point per row, in the dataset's order, labelled by one
// column and sized by another. Changing the dataset or a column reads the rows again, without
// moving the dataset; a NULL value counts as 0.
class TDataSeries : public QObject
{
    Q_OBJECT

public:
    explicit TDataSeries(QObject* parent = nullptr);

    db::DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(db::DataSet* dataSet);
    const QString& labelSource() const { return m_labelSource; }
    void setLabelSource(const QString& column);
    // Column names compare without regard to case. Throws db::Error for a column the dataset
    // lacks.
    const QString& valueSource() const { return m_valueSource; }
    void setValueSource(const QString& column);

    const QList<TChartPoint>& points() const { return m_points; }

    // A series that is off draws nothing.
    bool isActive() const { return m_active; }
    void setActive(bool active);

signals:
    void pointsChanged();

protected:
    virtual void showPoints() = 0;
    virtual void showActive() = 0;

private:
    void readPoints();

    QPointer<db::DataSet> m_dataSet;
    QString m_labelSource;
    QString m_valueSource;
    QList<TChartPoint> m_points;
    bool m_active = true;
};
