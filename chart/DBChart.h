#pragma once

#include <QChartView>
#include <QStringList>

class TChartLegend;
struct TLegendEntry;

// A chart view with a title of text lines at the top, a white back wall and the chart's own
// legend below the plot; in a lowered frame.
class TDBChart : public QChartView
{
    Q_OBJECT

public:
    explicit TDBChart(QWidget* parent = nullptr);

    const QStringList& titleLines() const { return m_titleLines; }
    void setTitleLines(const QStringList& lines);

    TChartLegend* legend() const { return m_legend; }
    void setLegendEntries(const QList<TLegendEntry>& entries);

    // The chart's own rectangle in the scene: what a picture or a print of it shows.
    QRectF chartRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLegend();

    QStringList m_titleLines;
    TChartLegend* m_legend;
};
