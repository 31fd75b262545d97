/*
 * Sets up a chart view whose built-in legend is hidden. A TChartLegend is placed at the bottom
 * centre of the chart instead. placeLegend runs when the chart's geometry changes, when the view
 * is resized and when new entries arrive. Each time, it sizes the legend to the chart's width and
 * sets the chart's bottom margin to the legend's height, so the plot stays above the legend.
 */
#include "DBChart.h"

#include "ChartLegend.h"

#include <QChart>
#include <QLegend>

namespace {

// In pixels: the margin around the plot, and the gap below the legend.
constexpr int Margin = 8;

} // namespace

// Given its chart at once: a chart view made without one makes its own, which a later
// setChart() releases but never frees.
TDBChart::TDBChart(QWidget* parent) : QChartView(new QChart, parent), m_legend(nullptr)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setRenderHint(QPainter::Antialiasing);
    QChart* chart = this->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(palette().window());
    chart->setBackgroundPen(Qt::NoPen);
    chart->setDropShadowEnabled(false);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundPen(QPen(Qt::gray, 0));
    chart->setPlotAreaBackgroundVisible(true);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    // Our own legend shows the categories by name and colour whatever the series labels say.
    chart->legend()->setVisible(false);

    // As a child item of the chart, the legend is deleted with the chart and placed in the chart's
    // coordinates.
    m_legend = new TChartLegend(chart);
    m_legend->setObjectName(QStringLiteral("DBChart1Legend"));
    // The font is taken from the hidden built-in legend.
    m_legend->setLegendFont(chart->legend()->font());
    // The high Z value draws the legend above the plot area and the series.
    m_legend->setZValue(100);
    connect(chart, &QChart::geometryChanged, this, &TDBChart::placeLegend);
}

void TDBChart::setTitleLines(const QStringList& lines)
{
    m_titleLines = lines;
    QStringList escaped;
    for (const QString& line : lines)
        escaped.append(line.toHtmlEscaped());
    // The title is rich text, so each line is escaped first: a "<" or "&" in a line then shows as
    // written, and only the joining <br> breaks lines.
    chart()->setTitle(
        QStringLiteral("<div align=\"center\">%1</div>").arg(escaped.join(QStringLiteral("<br>"))));
}

void TDBChart::setLegendEntries(const QList<TLegendEntry>& entries)
{
    m_legend->setEntries(entries);
    placeLegend();
}

QRectF TDBChart::chartRect() const
{
    return chart()->geometry();
}

void TDBChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    placeLegend();
}

void TDBChart::placeLegend()
{
    // Does nothing while m_legend is null.
    if (!m_legend)
        return;
    const QRectF area = chart()->rect();
    const QSizeF size = m_legend->sizeFor(area.width() - 2 * Margin);
    // Example: a 600×400 chart asks sizeFor(584); a 300×30 legend then goes to x = 300 - 150 = 150
    // and y = 400 - 8 - 30 = 362.
    m_legend->setGeometry(
        QRectF(QPointF(area.center().x() - size.width() / 2, area.bottom() - Margin - size.height()), size));
    // The bottom margin is the legend's height, cut to an integer, plus a margin above and below
    // it; for the 30-pixel legend that is 46.
    chart()->setMargins(QMargins(Margin, Margin, Margin, int(size.height()) + 2 * Margin));
}
