/*
 * Times the chart window from ShowChart to its first paint, against a floor, and measures the heap
 * kept after many openings. FirstPaint watches every event in the application and records the
 * first paint of a named widget or of its child after start(). It then posts a close of the active
 * modal window, so the blocking show call returns. measureChart points the data module at the
 * database through VELMAR_DATABASE and walks to a sample with counts. It makes three untimed
 * rounds, then times a floor and a chart for each opening.
 */
#include "ChartBench.h"

#include "BenchMedian.h"
#include "ChartForm.h"
#include "ChartTexts.h"
#include "MainDataModule.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <db/Field.h>
#include <fb/Error.h>
#include <malloc.h>
#include <vector>

namespace {

// Limit for waitUntil, in milliseconds.
constexpr int ReadDeadlineMs = 10000;

// Notes when a window's first paint arrives and closes the modal window it belongs to.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QString& paintedName) : m_name(paintedName) { qApp->installEventFilter(this); }

    void start()
    {
        m_ms = -1;
        m_clock.start();
    }
    double ms() const { return m_ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_clock is valid only after the first start(), and m_ms < 0 lets only the first paint
        // after each start count.
        if (m_ms < 0 && event->type() == QEvent::Paint && m_clock.isValid() && isPainted(watched)) {
            m_ms = m_clock.nsecsElapsed() / 1e6;
            // Closed from the event loop and not here, so the paint in progress completes first.
            QTimer::singleShot(0, qApp, [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
        }
        // The event is never consumed; the widget still paints.
        return false;
    }

private:
    bool isPainted(QObject* watched) const
    {
        // The chart view paints in its viewport.
        return watched->objectName() == m_name ||
               (watched->parent() && watched->parent()->objectName() == m_name);
    }

    QString m_name;
    QElapsedTimer m_clock;
    double m_ms = -1;
};

double heapKb()
{
    // Returns free memory to the system first. uordblks counts bytes in allocated chunks, without
    // the separately mapped large blocks.
    malloc_trim(0);
    return double(mallinfo2().uordblks) / 1024;
}

bool waitUntil(const std::function<bool()>& reached)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    // Events are processed in slices of at most 50 ms; false after 10 s without `reached`.
    while (!reached()) {
        if (clock.elapsed() > ReadDeadlineMs)
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Moves on from visit to visit until the current sample has taxa to chart.
int goToChartableSample(TMainDataModule* m)
{
    // At most 200 visits are tried. The sample's ID is returned at the first visit whose plankton
    // set is open and not empty.
    for (int visit = 0; visit < 200; ++visit) {
        if (!waitUntil([m] { return m->dtsPlankton->isActive(); }))
            break;
        if (!m->dtsPlankton->isEmpty())
            return m->dtsSamples1->field(QStringLiteral("ID"))->asInteger();
        // The next station moves the detail sets, and the next turn waits for plankton to be open
        // again.
        m->dtsStations->next();
        QEventLoop().processEvents();
    }
    throw fb::Error(QStringLiteral("no zooplankton sample with counts was found"));
}

// The chart component's own floor: a dialog shown maximised as the chart is, holding an empty
// chart view, to the view's first paint.
void showFloor()
{
    QDialog dialog;
    auto* view = new QChartView(new QChart, &dialog);
    view->setObjectName(QStringLiteral("Floor"));
    (new QVBoxLayout(&dialog))->addWidget(view);
    dialog.resize(TChartForm::RestoredWidth, TChartForm::RestoredHeight);
    dialog.setWindowState(Qt::WindowMaximized);
    // Blocks until the floor view's FirstPaint closes the dialog.
    dialog.exec();
}

} // namespace

ChartBenchResult measureChart(const QString& databaseFile, int openings)
{
    // Set before the data module is made, which reads the database from it.
    qputenv("VELMAR_DATABASE", databaseFile.toLocal8Bit());
    TMainDataModule module;
    MainDataModule = &module;
    ChartBenchResult result;
    goToChartableSample(&module);
    // The sample's horizon text, such as "0 - 10 m", is passed to ShowChart as the layer.
    const QString layer = module.dtsSamples1->field(QStringLiteral("HORIZON"))->asString();
    const auto showChart = [&] {
        ShowChart(module.dtsChart1, module.dtsStations, TChartTexts::Zooplankton, layer);
    };

    FirstPaint chartPaint(QStringLiteral("DBChart1"));
    FirstPaint floorPaint(QStringLiteral("Floor"));
    // `show` blocks in a modal window until FirstPaint closes it, so on return ms() holds the time
    // or is still negative.
    const auto time = [](FirstPaint& paint, const std::function<void()>& show) {
        paint.start();
        show();
        if (paint.ms() < 0)
            throw fb::Error(QStringLiteral("the window was not painted"));
        return paint.ms();
    };

    // Warm-up: statements prepared, fonts and caches loaded.
    for (int i = 0; i < 3; ++i) {
        time(floorPaint, showFloor);
        time(chartPaint, showChart);
    }
    std::vector<double> chart, floor;
    for (int i = 0; i < openings; ++i) {
        floor.push_back(time(floorPaint, showFloor));
        chart.push_back(time(chartPaint, showChart));
        // Windows deleted later are freed now, before any heap reading.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Taken after the tenth opening, or after the last one when there are fewer: with 4
        // openings, when i is 3.
        if (i + 1 == std::min(10, openings))
            result.heapAfter10Kb = heapKb();
    }
    result.heapAfterAllKb = heapKb();
    // Categories are counted by opening the chart set once more outside the timing.
    module.dtsChart1->open();
    result.categories = module.dtsChart1->recordCount();
    module.dtsChart1->close();
    result.openings = openings;
    result.medianMs = benchMedian(chart);
    // Needs at least one opening; main passes at least 10.
    result.worstMs = *std::max_element(chart.begin(), chart.end());
    result.floorMedianMs = benchMedian(floor);
    MainDataModule = nullptr;
    return result;
}
