// The chart window opened from the main window on a copy of the demo database: bars and their
// marks in the procedure's order, title lines and axis titles by page and tab, the pie, the
// keys, "No data for chart.", the preview and its printer check, the figure export, and the main
// window left as it was.

#include "BarMark.h"
#include "CategoryBars.h"
#include "CategoryPie.h"
#include "ChartForm.h"
#include "ChartLegend.h"
#include "DBChart.h"
#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "MainWindowFixture.h"
#include "ModalHandler.h"
#include "Printers.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFileDialog>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <db/NumberFormat.h>
#include <optional>
#include <ui/ActionList.h>

namespace {

// One row of the chart procedure. `sumA` is what the abundance tab draws and `sumB` is what the
// biomass tab draws, as the checks below compare them.
struct Category
{
    QString name;
    double sumA;
    double sumB;
};

// The parts of an open chart window that the checks look at.
struct Chart
{
    // Each pointer is null when the window is not a `TChartForm` or the named child is missing.
    // `complete()` must be checked before any member is used.
    explicit Chart(QWidget* window)
        : form(qobject_cast<TChartForm*>(window)),
          view(form ? form->findChild<TDBChart*>(QStringLiteral("DBChart1")) : nullptr),
          bars(form ? form->findChild<TCategoryBars*>(QStringLiteral("Series1")) : nullptr),
          pie(form ? form->findChild<TCategoryPie*>(QStringLiteral("Series2")) : nullptr),
          tabs(form ? form->findChild<QTabBar*>(QStringLiteral("TabControl1")) : nullptr)
    {}
    bool complete() const { return form && view && bars && pie && tabs; }
    // `form` is assumed non-null, which holds only after `complete()` has passed.
    QToolButton* button(const char* name) const { return form->findChild<QToolButton*>(QLatin1String(name)); }
    QStringList legendLabels() const
    {
        QStringList labels;
        for (const TLegendEntry& entry : view->legend()->entries())
            labels.append(entry.label);
        return labels;
    }
    // Clicks the centre of the tab's rect, so the change goes through the tab bar's own mouse
    // handling as a user's click would.
    void clickTab(int index) const
    {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    TChartForm* form;
    TDBChart* view;
    TCategoryBars* bars;
    TCategoryPie* pie;
    QTabBar* tabs;
};

// Counts the events of one type that reach an object, those that `counts` picks.
class EventCounter : public QObject
{
public:
    // With no predicate, every event of `type` is counted.
    explicit EventCounter(QEvent::Type type, std::function<bool(QEvent*)> counts = {})
        : m_type(type), m_counts(std::move(counts))
    {}
    int count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        // Returns false so the event is never swallowed; the counter only watches.
        if (event->type() == m_type && (!m_counts || m_counts(event)))
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent*)> m_counts;
};

// The value each bar set draws: its one bar.
double barValue(const QBarSet* set)
{
    // Each set holds a single bar, so the sum of the set equals that bar's value.
    return set->sum();
}

constexpr int ReadDeadlineMs = 10000;
// The chart window reads its data before it shows.
constexpr int ChartDeadlineMs = 20000;

// Waits until `reached`; false with `what` in `error` when it isn't in time.
bool waitUntil(const std::function<bool()>& reached, const QString& what, QString* error)
{
    // `qWaitFor` keeps processing events while it polls, so the datasets can go on reading.
    if (QTest::qWaitFor(reached, ReadDeadlineMs))
        return true;
    *error = what;
    return false;
}

// Makes `sampleId` current in `samples` once they hold it and waits for its counts.
bool followSample(db::DataSet* samples, db::DataSet* counts, int sampleId, QString* error)
{
    // `&&` stops at the first failure, so the counts are awaited only once the sample is current,
    // and `error` holds the first failure. The counts count as read only when they are active and
    // their ID parameter is this sample.
    return waitUntil([&] { return samples->locate(QStringLiteral("ID"), sampleId); },
                     QStringLiteral("sample %1 wasn't read").arg(sampleId), error) &&
           waitUntil(
               [&] { return counts->isActive() && counts->paramValue(QStringLiteral("ID")) == sampleId; },
               QStringLiteral("the counts of sample %1 weren't read").arg(sampleId), error);
}

} // namespace

class TestChartWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowLayout();
    void barsOfThreeCategories_data();
    void barsOfThreeCategories();
    void tabsRewriteTitleAndAxis_data();
    void tabsRewriteTitleAndAxis();
    void keys();
    void missingDepthDropsItsLine_data();
    void missingDepthDropsItsLine();
    void pieStaysAcrossTabs_data();
    void pieStaysAcrossTabs();
    void noDataForChart();
    void previewNeedsAPrinter();
    void saveFigure_data();
    void saveFigure();
    void openBenthosChartIsReadAgain();

private:
    // A row for each kind of chart, with its caption and axis titles.
    static void addKinds();
    // Shows the page of `kind` at a sample with `categories` categories; -1 after a failed check.
    int goToSampleWith(int kind, int categories);
    QList<Category> categories(int kind, int sample) const;
    QStringList expectedTitle(int kind, int sample, const QString& measure) const;
    // Shows the page of `kind` (0 zooplankton, 1 zoobenthos) with sample `sampleId` current,
    // waiting for the chain below to be read; false with the reason in `error`.
    bool goToSample(int kind, int sampleId, QString* error);
    bool goToPlanktonSample(int sampleId, QString* error);
    bool goToBenthosSample(int sampleId, QString* error);
    // The first sample of `kind` for which the chart procedure returns `categories` rows.
    int sampleWithCategories(int kind, int categories) const;
    // Clicks tbtnChart and runs `check` on the chart window, which is closed afterwards; false
    // after a failed check.
    [[nodiscard]] bool onChart(const std::function<void(const Chart&)>& check);

    MainWindowFixture m_fixture;
};

// `biomassAxis` is fetched only by the tab tests; the other tests ignore it.
void TestChartWindow::addKinds()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("abundanceAxis");
    QTest::addColumn<QString>("biomassAxis");
    QTest::newRow("zooplankton") << 0 << "Chart: abundance and biomass of zooplankton"
                                 << "Abundance, ind./cu.m"
                                 << "Biomass, mg/qu.m";
    QTest::newRow("zoobenthos") << 1 << "Chart: abundance and biomass of zoobenthos"
                                << "Abundance, ind./sq.m"
                                << "Biomass, g/sq.m";
}

void TestChartWindow::initTestCase()
{
    QString error;
    QVERIFY2(m_fixture.open(&error, {QStringLiteral("velmar")}), qPrintable(error));
    TMainDataModule* m = m_fixture.module();
    // The plankton counts must be active before any test starts navigating.
    QTRY_VERIFY_WITH_TIMEOUT(m->dtsPlankton->isActive(), ReadDeadlineMs);
}

void TestChartWindow::cleanup()
{
    // Runs after every test and drops the printer query, so the lambda in `previewNeedsAPrinter`,
    // which refers to one of that test's locals, is not called after the test ends.
    setPrinterQuery({});
}

int TestChartWindow::goToSampleWith(int kind, int categories)
{
    // After `qFail` the function returns -1, so the caller's `QVERIFY(sample > 0)` ends the test.
    // This assumes that sample IDs are positive.
    const int sample = sampleWithCategories(kind, categories);
    if (sample < 0) {
        QTest::qFail("the demo database has no such sample", __FILE__, __LINE__);
        return -1;
    }
    QString error;
    if (!goToSample(kind, sample, &error)) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return -1;
    }
    return sample;
}

int TestChartWindow::sampleWithCategories(int kind, int categories) const
{
    // Takes the lowest sample ID whose procedure returns exactly `categories` rows, with the count
    // bound as the parameter. Zero finds a sample with no chart data.
    const QString sql =
        kind == 0 ? QStringLiteral("SELECT FIRST 1 S.ID FROM SAMPLES_PL S "
                                   "WHERE (SELECT COUNT(*) FROM CHART_PL_PROCEDURE(S.ID)) = ? ORDER BY S.ID")
                  : QStringLiteral("SELECT FIRST 1 S.ID FROM SAMPLES_BE S "
                                   "WHERE (SELECT COUNT(*) FROM CHART_BE_PROCEDURE(S.ID)) = ? ORDER BY S.ID");
    const QVariant id = m_fixture.stored(sql, {categories});
    // A null result means that no sample matches.
    return id.isNull() ? -1 : id.toInt();
}

bool TestChartWindow::goToSample(int kind, int sampleId, QString* error)
{
    // The page index equals `kind`, and the page is switched before the datasets of that page are
    // navigated.
    auto* pages = m_fixture.form()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(kind);
    return kind == 0 ? goToPlanktonSample(sampleId, error) : goToBenthosSample(sampleId, error);
}

bool TestChartWindow::goToPlanktonSample(int sampleId, QString* error)
{
    TMainDataModule* m = m_fixture.module();
    // Fetches the sample's visit and the season whose date range covers the visit date. When
    // seasons overlap, the one with the earliest FROM_DATE is taken.
    const QList<QVariantList> found = m_fixture.storedRows(
        QStringLiteral(
            "SELECT V.ID, (SELECT FIRST 1 SEASON_ID FROM SEASONS WHERE V.\"DATE\" BETWEEN FROM_DATE "
            "AND TILL_DATE ORDER BY FROM_DATE) FROM SAMPLES_PL S JOIN STATIONS_P V ON V.ID = "
            "S.STATION WHERE S.ID = ?"),
        {sampleId});
    // Fails when the sample is missing or when no season covers its visit.
    if (found.isEmpty() || found.first().value(1).isNull()) {
        *error = QStringLiteral("sample %1 has no visit in a season").arg(sampleId);
        return false;
    }
    const QVariant visit = found.first().value(0);
    const QVariant season = found.first().value(1);
    if (!m->dtsSeasons->locate(QStringLiteral("SEASON_ID"), season)) {
        *error = QStringLiteral("season %1 not found").arg(season.toString());
        return false;
    }
    // The visits are read once the season's wait has ended; the samples and counts follow.
    return waitUntil([&] { return m->dtsStations->locate(QStringLiteral("ID"), visit); },
                     QStringLiteral("visit %1 wasn't read").arg(visit.toInt()), error) &&
           followSample(m->dtsSamples1, m->dtsPlankton, sampleId, error);
}

bool TestChartWindow::goToBenthosSample(int sampleId, QString* error)
{
    TMainDataModule* m = m_fixture.module();
    // Fetches the year whose date range covers the sample's date. The benthos page goes straight
    // from the year to the sample, with no visit in between.
    const QVariant year =
        m_fixture.stored(QStringLiteral("SELECT FIRST 1 Y.ID FROM SAMPLES_BE S JOIN YEARS Y ON S.\"DATE\" "
                                        "BETWEEN Y.FROM_DATE AND Y.TILL_DATE WHERE S.ID = ?"),
                         {sampleId});
    if (year.isNull() || !m->dtsYears->locate(QStringLiteral("ID"), year)) {
        *error = QStringLiteral("sample %1 has no year").arg(sampleId);
        return false;
    }
    return followSample(m->dtsSamples2, m->dtsBenthos, sampleId, error);
}

// Lists the categories in the order the procedure returns them, which the bar, legend and pie
// checks treat as the drawing order.
QList<Category> TestChartWindow::categories(int kind, int sample) const
{
    const QString procedure =
        kind == 0 ? QStringLiteral("CHART_PL_PROCEDURE") : QStringLiteral("CHART_BE_PROCEDURE");
    QList<Category> result;
    for (const QVariantList& row : m_fixture.storedRows(
             QStringLiteral("SELECT CATEGORY, SUM_A, SUM_B FROM %1(?)").arg(procedure), {sample}))
        result.append({row[0].toString(), row[1].toDouble(), row[2].toDouble()});
    return result;
}

// Rebuilds from the stored rows the title that the chart window must show, by the same rules as
// `TChartTexts`. Here the date line is always included. A null depth leaves three lines, kind 1
// adds "Depth d m", and kind 0 adds the layer from DEPTH_0 and DEPTH_1.
QStringList TestChartWindow::expectedTitle(int kind, int sample, const QString& measure) const
{
    const QString sql =
        kind == 0 ? QStringLiteral("SELECT V.STATION_NAME, V.\"DATE\", V.DEPTH, S.DEPTH_0, S.DEPTH_1 "
                                   "FROM SAMPLES_PL S JOIN STATIONS_P V ON V.ID = S.STATION "
                                   "WHERE S.ID = ?")
                  : QStringLiteral("SELECT STATION_NAME, \"DATE\", DEPTH FROM SAMPLES_BE WHERE ID = ?");
    // `value(0)` on an empty result gives an empty row, whose values then read as null.
    const QVariantList row = m_fixture.storedRows(sql, {sample}).value(0);
    QStringList lines{
        (kind == 0 ? QStringLiteral("ZOOPLANKTON, ") : QStringLiteral("ZOOBENTHOS, ")) + measure,
        QStringLiteral("Station ") + row.value(0).toString(),
        QStringLiteral("Date: ") + row.value(1).toDate().toString(QStringLiteral("dd.MM.yyyy"))};
    if (row.value(2).isNull())
        return lines;
    const QString depth = db::formatGeneral(row.value(2).toDouble());
    if (kind == 1)
        return lines << QStringLiteral("Depth %1 m").arg(depth);
    const QString layer =
        QStringLiteral("%1 - %2 m")
            .arg(db::formatGeneral(row.value(3).toDouble()), db::formatGeneral(row.value(4).toDouble()));
    return lines << QStringLiteral("Depth %1 m; layer %2").arg(depth, layer);
}

bool TestChartWindow::onChart(const std::function<void(const Chart&)>& check)
{
    auto* chartButton = m_fixture.form()->findChild<QToolButton*>(QStringLiteral("tbtnChart"));
    HELPER_VERIFY(chartButton);
    // The button is enabled at an idle moment, which only a waiting event loop brings.
    auto* chartAction = m_fixture.form()->findChild<ui::Action*>(QStringLiteral("acChart"));
    HELPER_VERIFY(chartAction);
    // Polls for up to 10 s. Each pass posts a user event to the main form and waits up to 1 s for
    // the action's `updateRequested`, until the button turns enabled.
    QDeadlineTimer deadline(10000);
    while (!chartButton->isEnabled() && !deadline.hasExpired()) {
        QSignalSpy updated(chartAction, &ui::Action::updateRequested);
        QCoreApplication::postEvent(m_fixture.form(), new QEvent(QEvent::User));
        updated.wait(1000);
    }
    HELPER_VERIFY2(chartButton->isEnabled(), "the Chart button stays disabled");
    // The handler is set up before the click, so it is already waiting when the modal chart window
    // opens. It allows up to 20 s, because the window reads its data before it shows.
    ModalHandler chartWindow(ModalHandler::closedAfter([&check](QWidget* window) {
                                 const Chart chart(window);
                                 QVERIFY2(chart.complete(), "the modal window is not the chart");
                                 // Laid out at its maximised size.
                                 QVERIFY(QTest::qWaitForWindowExposed(chart.form));
                                 // Waits until the view reaches the form's bottom edge and the
                                 // inner chart has the view's size, so that later geometry checks
                                 // see the final layout.
                                 QTRY_VERIFY(chart.view->geometry().bottom() == chart.form->rect().bottom() &&
                                             chart.view->chart()->size().toSize() == chart.view->size());
                                 check(chart);
                             }),
                             ChartDeadlineMs);
    QTest::mouseClick(chartButton, Qt::LeftButton);
    // `done()` is false when a check inside failed or the deadline passed, and `failure()` gives
    // the reason.
    HELPER_VERIFY2(chartWindow.done(), qPrintable(chartWindow.failure()));
    return true;
}

void TestChartWindow::windowLayout()
{
    QVERIFY(goToSampleWith(0, 3) > 0);
    QVERIFY(onChart([](const Chart& chart) {
        QCOMPARE(chart.form->objectName(), QStringLiteral("ChartForm"));
        QVERIFY(chart.form->isModal());
        QVERIFY(chart.form->isMaximized());
        // The normal geometry keeps the design size even though the window is maximised.
        QCOMPARE(chart.form->normalGeometry().size(), QSize(674, 554));
        QCOMPARE(chart.form->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(chart.form->font().pixelSize(), 11);

        auto* toolBar = chart.form->findChild<QWidget*>(QStringLiteral("ToolBar1"));
        QVERIFY(toolBar);
        QCOMPARE(toolBar->height(), 26);
        // Left to right: Preview, gap, Bar, Pie, gap, Close, gap.
        const QStringList order{"ToolButton2", "ToolButton6", "ToolButton1", "ToolButton4",
                                "ToolButton5", "ToolButton3", "ToolButton7"};
        // Each item must lie strictly right of the one before it, which proves the left-to-right
        // order.
        int left = -1;
        for (const QString& name : order) {
            auto* item = toolBar->findChild<QWidget*>(name);
            QVERIFY2(item, qPrintable(name));
            QVERIFY2(item->x() > left, qPrintable(name + " out of order"));
            left = item->x();
        }
        for (const char* gap : {"ToolButton6", "ToolButton5", "ToolButton7"})
            QCOMPARE(toolBar->findChild<QWidget*>(QLatin1String(gap))->width(), 8);
        // `picture` is the index into `ImageList1` whose image the button's icon must match.
        const struct
        {
            const char* button;
            const char* action;
            const char* hint;
            int picture;
        } buttons[] = {{"ToolButton2", "aPreview", "Preview", 9},
                       {"ToolButton1", "aBar", "Bar", 7},
                       {"ToolButton4", "aPie", "Pie", 3},
                       {"ToolButton3", "aClose", "Close", 0}};
        for (const auto& b : buttons) {
            QToolButton* button = chart.button(b.button);
            QVERIFY2(button, b.button);
            QCOMPARE(button->defaultAction()->objectName(), QLatin1String(b.action));
            QCOMPARE(button->toolTip(), QLatin1String(b.hint));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            // Both images are converted to ARGB32, so only the pixels are compared and not the
            // storage format.
            QCOMPARE(button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                     MainDataModule->ImageList1.image(b.picture).convertToFormat(QImage::Format_ARGB32));
        }
        // Bar and Pie are a group of two, Bar pressed at the start.
        QVERIFY(chart.button("ToolButton1")->isChecked());
        QVERIFY(!chart.button("ToolButton4")->isChecked());
        // Clicking Pie unchecks Bar. Clicking the checked Pie again leaves it checked, because the
        // group cannot be left with no button pressed.
        QTest::mouseClick(chart.button("ToolButton4"), Qt::LeftButton);
        QVERIFY(!chart.button("ToolButton1")->isChecked());
        QVERIFY(chart.button("ToolButton4")->isChecked());
        QTest::mouseClick(chart.button("ToolButton4"), Qt::LeftButton);
        QVERIFY(chart.button("ToolButton4")->isChecked());

        QCOMPARE(chart.tabs->count(), 2);
        QCOMPARE(chart.tabs->tabText(0), QStringLiteral("Abundance"));
        QCOMPARE(chart.tabs->tabText(1), QStringLiteral("Biomass"));
        QCOMPARE(chart.tabs->height(), 23);
        QCOMPARE(chart.tabs->currentIndex(), 0);
        // The vertical order must be tool bar, then tabs, then the chart view, with no overlap.
        QVERIFY(chart.tabs->geometry().bottom() < chart.view->geometry().top());
        QVERIFY(toolBar->geometry().bottom() < chart.tabs->geometry().top());
        QCOMPARE(chart.view->frameShadow(), QFrame::Sunken);

        // The close button ends the window.
        QTest::mouseClick(chart.button("ToolButton3"), Qt::LeftButton);
        QTRY_VERIFY(!chart.form->isVisible());
    }));
}

void TestChartWindow::barsOfThreeCategories_data()
{
    addKinds();
}

void TestChartWindow::barsOfThreeCategories()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, abundanceAxis);
    const int sample = goToSampleWith(kind, 3);
    QVERIFY(sample > 0);
    // Three categories and four title lines; the fourth line means the sample's depth is present.
    const QList<Category> expected = categories(kind, sample);
    QCOMPARE(expected.size(), 3);
    const QStringList title = expectedTitle(kind, sample, QStringLiteral("ABUNDANCE"));
    QCOMPARE(title.size(), 4);

    TMainDataModule* m = m_fixture.module();
    auto* pages = m_fixture.form()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    db::DataSet* samples = kind == 0 ? m->dtsSamples1 : m->dtsSamples2;
    // Kept so that the main window's caption can be compared after the chart window has closed.
    const QString mainCaption = m_fixture.form()->windowTitle();

    QVERIFY(onChart([&](const Chart& chart) {
        QCOMPARE(chart.form->windowTitle(), caption);
        QCOMPARE(chart.view->titleLines(), title);
        QCOMPARE(chart.bars->valueAxis()->titleText(), abundanceAxis);
        QVERIFY(chart.bars->series()->isVisible());
        QVERIFY(!chart.pie->series()->isVisible());

        // One bar set per category, in the procedure's order, each in its own colour and
        // drawing that category's abundance.
        const QList<QBarSet*> sets = chart.bars->series()->barSets();
        QCOMPARE(sets.size(), 3);
        QSet<QRgb> colours;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sets[i]->label(), expected[i].name);
            // An exact comparison: the bar must carry the procedure's value unchanged.
            QCOMPARE(barValue(sets[i]), expected[i].sumA);
            colours.insert(sets[i]->color().rgb());
        }
        // Three distinct RGB values, one colour per category.
        QCOMPARE(colours.size(), 3);

        // One mark per bar, written at the bar's end, inside the plot; the first category on top.
        const QList<TBarMark*>& marks = chart.bars->marks();
        QCOMPARE(marks.size(), 3);
        const QRectF plot = chart.view->chart()->plotArea();
        const double axisMax = chart.bars->valueAxis()->max();
        for (int i = 0; i < 3; ++i) {
            const std::optional<double> written = db::parseFloat(marks[i]->text());
            QVERIFY2(written, qPrintable(marks[i]->text()));
            // A tolerance of 0.00005, half of 0.0001, accepts text rounded to four decimals.
            QVERIFY2(qAbs(*written - expected[i].sumA) <= 0.00005, qPrintable(marks[i]->text()));
            // The bar's end in scene coordinates. For example, with the plot left at 100, a width
            // of 400, a value of 30 and an axis maximum of 120, the end is at 100 + 400 * 30 / 120
            // = 200, with 1.5 px allowed.
            const double barEnd = plot.left() + plot.width() * expected[i].sumA / axisMax;
            QVERIFY2(qAbs(marks[i]->pos().x() - barEnd) <= 1.5, qPrintable(expected[i].name));
            QVERIFY(marks[i]->isVisible());
            // The mark's right edge may pass the plot's right edge by at most 1 px.
            QVERIFY(marks[i]->mapRectToParent(marks[i]->boundingRect()).right() <= plot.right() + 1);
            QVERIFY(plot.contains(marks[i]->pos()));
            // Scene y grows downward, so the first category has the smallest y.
            if (i > 0)
                QVERIFY2(marks[i - 1]->pos().y() < marks[i]->pos().y(), "the first category is not on top");
        }

        // The legend names the categories in their colours.
        QCOMPARE(chart.legendLabels(), (QStringList{expected[0].name, expected[1].name, expected[2].name}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(chart.view->legend()->entries()[i].colour, sets[i]->color());
        QVERIFY(chart.view->legend()->isVisible());
        // The legend lies entirely below the plot area.
        QVERIFY(chart.view->legend()->geometry().top() > plot.bottom());

        QTest::mouseClick(chart.button("ToolButton3"), Qt::LeftButton);
    }));

    // The main window is as it was; the chart's dataset is closed.
    QCOMPARE(pages->currentIndex(), kind);
    QCOMPARE(samples->field(QStringLiteral("ID"))->asInteger(), sample);
    QCOMPARE(m_fixture.form()->windowTitle(), mainCaption);
    QVERIFY(!(kind == 0 ? m->dtsChart1 : m->dtsChart2)->isActive());
}

void TestChartWindow::tabsRewriteTitleAndAxis_data()
{
    addKinds();
}

void TestChartWindow::tabsRewriteTitleAndAxis()
{
    QFETCH(int, kind);
    QFETCH(QString, abundanceAxis);
    QFETCH(QString, biomassAxis);
    const int sample = goToSampleWith(kind, 3);
    QVERIFY(sample > 0);
    const QList<Category> expected = categories(kind, sample);
    const QStringList abundanceTitle = expectedTitle(kind, sample, QStringLiteral("ABUNDANCE"));
    const QStringList biomassTitle = expectedTitle(kind, sample, QStringLiteral("BIOMASS"));

    QVERIFY(onChart([&](const Chart& chart) {
        // Every switch of tab must build the chart exactly once; the spy counts these builds.
        QSignalSpy setUps(chart.form, &TChartForm::chartSetUp);
        // Two rounds of Biomass then Abundance give four clicks, hence four set-ups.
        for (int round = 0; round < 2; ++round) {
            chart.clickTab(1);
            QCOMPARE(chart.tabs->currentIndex(), 1);
            QCOMPARE(chart.view->titleLines(), biomassTitle);
            QCOMPARE(chart.bars->valueAxis()->titleText(), biomassAxis);
            for (int i = 0; i < expected.size(); ++i)
                QCOMPARE(barValue(chart.bars->series()->barSets()[i]), expected[i].sumB);
            // Only the first mark's text is compared against the biomass sum.
            QVERIFY(qAbs(*db::parseFloat(chart.bars->marks()[0]->text()) - expected[0].sumB) <= 0.00005);

            chart.clickTab(0);
            QCOMPARE(chart.view->titleLines(), abundanceTitle);
            QCOMPARE(chart.bars->valueAxis()->titleText(), abundanceAxis);
            QCOMPARE(barValue(chart.bars->series()->barSets()[0]), expected[0].sumA);
        }
        // One run of the handler per click.
        QCOMPARE(setUps.count(), 4);
    }));
}

void TestChartWindow::keys()
{
    QVERIFY(goToSampleWith(0, 3) > 0);
    QVERIFY(onChart([](const Chart& chart) {
        QSignalSpy setUps(chart.form, &TChartForm::chartSetUp);
        // The keys that the window takes never reach the control with the focus.
        EventCounter reached(QEvent::KeyPress, [](QEvent* event) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_B || key == Qt::Key_N;
        });
        chart.view->installEventFilter(&reached);
        // `setUps` and `reached` are running totals after each step. Ctrl+B goes to Biomass, and
        // pressing it on Biomass builds again. Ctrl+Shift+B, Ctrl+Alt+N and a plain B are not
        // taken and reach the view. Ctrl+N goes back to Abundance.
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int tab;
            int setUps;
            int reached;
        } steps[] = {
            {Qt::Key_B, Qt::ControlModifier, 1, 1, 0},
            // Biomass again: set and built again, once.
            {Qt::Key_B, Qt::ControlModifier, 1, 2, 0},
            {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, 1, 2, 1},
            {Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, 1, 2, 2},
            {Qt::Key_N, Qt::ControlModifier, 0, 3, 2},
            {Qt::Key_B, Qt::NoModifier, 0, 3, 3},
        };
        for (const auto& step : steps) {
            QTest::keyClick(chart.view, step.key, step.modifiers);
            QCOMPARE(chart.tabs->currentIndex(), step.tab);
            QCOMPARE(setUps.count(), step.setUps);
            // The last set-up signal carries the tab it built, which must match the current tab.
            QCOMPARE(setUps.constLast().value(0).toInt(), step.tab);
            QCOMPARE(reached.count, step.reached);
        }
        chart.view->removeEventFilter(&reached);
        // The last Ctrl+N must have rewritten the title to abundance.
        QCOMPARE(chart.view->titleLines().first(), QStringLiteral("ZOOPLANKTON, ABUNDANCE"));

        QTest::keyClick(chart.view, Qt::Key_Escape);
        QTRY_VERIFY(!chart.form->isVisible());
    }));
}

void TestChartWindow::missingDepthDropsItsLine_data()
{
    addKinds();
}

void TestChartWindow::missingDepthDropsItsLine()
{
    QFETCH(int, kind);
    // A sample with four categories is used, because the update below changes the stored data.
    const int sample = goToSampleWith(kind, 4);
    QVERIFY(sample > 0);
    TMainDataModule* m = m_fixture.module();
    // For zooplankton the depth lives on the visit row in STATIONS_P; for zoobenthos it lives on
    // the sample row itself.
    if (kind == 0)
        m_fixture.execute(QStringLiteral("UPDATE STATIONS_P SET DEPTH = NULL WHERE ID = "
                                         "(SELECT STATION FROM SAMPLES_PL WHERE ID = ?)"),
                          {sample});
    else
        m_fixture.execute(QStringLiteral("UPDATE SAMPLES_BE SET DEPTH = NULL WHERE ID = ?"), {sample});
    db::DataSet* header = kind == 0 ? m->dtsStations : m->dtsSamples2;
    // Re-reads the open dataset, so the NULL depth is visible before the chart window opens.
    header->refresh();
    QVERIFY(header->field(QStringLiteral("DEPTH"))->isNull());
    const QStringList title = expectedTitle(kind, sample, QStringLiteral("ABUNDANCE"));
    // Three lines: station, date and no depth line. For zooplankton the layer goes too, since it
    // shares the depth line.
    QCOMPARE(title.size(), 3);

    QVERIFY(onChart([&](const Chart& chart) {
        QCOMPARE(chart.view->titleLines(), title);
        chart.clickTab(1);
        // The biomass tab rebuilds the title and must also leave out the depth line.
        QCOMPARE(chart.view->titleLines().size(), 3);
    }));
}

void TestChartWindow::pieStaysAcrossTabs_data()
{
    addKinds();
}

void TestChartWindow::pieStaysAcrossTabs()
{
    QFETCH(int, kind);
    const int sample = goToSampleWith(kind, 3);
    QVERIFY(sample > 0);
    const QList<Category> expected = categories(kind, sample);
    const QStringList names{expected[0].name, expected[1].name, expected[2].name};

    QVERIFY(onChart([&](const Chart& chart) {
        // Switches to the pie before the first tab is checked.
        QTest::mouseClick(chart.button("ToolButton4"), Qt::LeftButton);
        for (const int tab : {0, 1}) {
            if (tab == 1)
                chart.clickTab(1);
            QVERIFY(chart.pie->series()->isVisible());
            QVERIFY(!chart.bars->series()->isVisible());
            // In pie mode the bar axis and marks are hidden along with the bar series.
            QVERIFY(!chart.bars->valueAxis()->isVisible());
            QVERIFY(!chart.bars->marks().first()->isVisible());
            QVERIFY(chart.button("ToolButton4")->isChecked());

            // The slices in the dataset's order, sized by the tab's measure, marked with their
            // share of the whole.
            const QList<QPieSlice*> slices = chart.pie->series()->slices();
            QCOMPARE(slices.size(), 3);
            double total = 0;
            for (const Category& c : expected)
                total += tab == 0 ? c.sumA : c.sumB;
            for (int i = 0; i < 3; ++i) {
                const double value = tab == 0 ? expected[i].sumA : expected[i].sumB;
                QCOMPARE(slices[i]->value(), value);
                QVERIFY(slices[i]->isLabelVisible());
                QVERIFY2(slices[i]->label().endsWith(QStringLiteral(" %")), qPrintable(slices[i]->label()));
                // The label is cut before " %" and parsed. A tolerance of 0.005 accepts a share
                // rounded to two decimals.
                const std::optional<double> percent = db::parseFloat(slices[i]->label().chopped(2));
                QVERIFY2(percent, qPrintable(slices[i]->label()));
                QVERIFY2(qAbs(*percent - value * 100 / total) <= 0.005, qPrintable(slices[i]->label()));
                // Each slice must keep the colour its category has in the legend.
                QCOMPARE(slices[i]->color(), chart.view->legend()->entries()[i].colour);
            }
            // The legend names the categories, not the percentages.
            QCOMPARE(chart.legendLabels(), names);
        }
        // Going back to bars keeps the biomass tab, so the first bar shows `sumB`.
        QTest::mouseClick(chart.button("ToolButton1"), Qt::LeftButton);
        QVERIFY(chart.bars->series()->isVisible());
        QVERIFY(!chart.pie->series()->isVisible());
        QCOMPARE(barValue(chart.bars->series()->barSets()[0]), expected[0].sumB);
    }));
}

void TestChartWindow::noDataForChart()
{
    // A sample whose procedure returns no rows.
    const int sample = goToSampleWith(0, 0);
    QVERIFY(sample > 0);
    TMainDataModule* m = m_fixture.module();
    // With no rows, the counts are either closed or empty.
    QVERIFY(!m->dtsPlankton->isActive() || m->dtsPlankton->isEmpty());
    // The sample's HORIZON value is passed as the layer argument.
    const QString layer = m->dtsSamples1->field(QStringLiteral("HORIZON"))->asString();
    ModalHandler noData(
        [](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            QVERIFY2(box, "no message box");
            QCOMPARE(box->text(), QStringLiteral("No data for chart."));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
            box->button(QMessageBox::Ok)->click();
        },
        ChartDeadlineMs);
    // Calls `ShowChart` directly with the chart dataset, the stations, kind 0 and the layer,
    // instead of going through the toolbar button.
    ShowChart(m->dtsChart1, m->dtsStations, 0, layer);
    QVERIFY2(noData.done(), qPrintable(noData.failure()));
    // After the message, the chart dataset must be closed and no chart window may remain open.
    QVERIFY(!m->dtsChart1->isActive());
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TChartForm*>(window));
}

void TestChartWindow::previewNeedsAPrinter()
{
    QVERIFY(goToSampleWith(0, 3) > 0);
    bool printer = false;
    // The query reads the local `printer` each time it runs, so flipping the variable changes the
    // answer at the next idle moment.
    setPrinterQuery([&printer] { return printer; });
    QVERIFY(onChart([&](const Chart& chart) {
        auto* preview = chart.form->findChild<ui::Action*>(QStringLiteral("aPreview"));
        QVERIFY(preview);
        // The enabled state follows at the next idle moment.
        const auto idle = [&] {
            QSignalSpy updated(preview, &ui::Action::updateRequested);
            QCoreApplication::postEvent(chart.form, new QEvent(QEvent::User));
            return updated.wait(3000);
        };
        QVERIFY(idle());
        QVERIFY(!preview->isEnabled());
        QVERIFY(!chart.button("ToolButton2")->isEnabled());
        printer = true;
        QVERIFY(idle());
        QVERIFY(preview->isEnabled());
        QVERIFY(chart.button("ToolButton2")->isEnabled());

        // The counter is installed on the viewport only inside the preview handler, once the
        // preview shows one page, so earlier paints are not counted.
        EventCounter paints(QEvent::Paint);
        ModalHandler previewWindow(ModalHandler::closedAfter([&](QWidget* window) {
                                       QVERIFY2(qobject_cast<QPrintPreviewDialog*>(window), "no preview");
                                       // The preview must be parented to the chart window.
                                       QCOMPARE(window->parentWidget(), chart.form);
                                       auto* pages = window->findChild<QPrintPreviewWidget*>();
                                       QVERIFY(pages);
                                       QTRY_VERIFY(pages->pageCount() == 1);
                                       chart.view->viewport()->installEventFilter(&paints);
                                   }),
                                   ChartDeadlineMs);
        QTest::mouseClick(chart.button("ToolButton2"), Qt::LeftButton);
        QVERIFY2(previewWindow.done(), qPrintable(previewWindow.failure()));
        // The chart is drawn again once the preview has gone.
        QTRY_VERIFY(paints.count > 0);
        chart.view->viewport()->removeEventFilter(&paints);
    }));
}

void TestChartWindow::saveFigure_data()
{
    // The last two rows cover a name with no suffix, for which the file is expected with ".png"
    // added, and a subfolder that does not exist, so the save must fail.
    QTest::addColumn<QString>("fileName");
    QTest::newRow("png") << "figure.png";
    QTest::newRow("svg") << "figure.svg";
    QTest::newRow("pdf") << "figure.pdf";
    QTest::newRow("suffix from the filter") << "figure";
    QTest::newRow("folder missing") << "missing/figure.png";
}

void TestChartWindow::saveFigure()
{
    QFETCH(QString, fileName);
    QVERIFY(goToSampleWith(0, 3) > 0);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(fileName);
    const bool fails = fileName.startsWith(QStringLiteral("missing/"));
    // For example, "figure" is expected as "figure.png", while "figure.svg" is expected under its
    // own name.
    const QString written = fileName.contains(QLatin1Char('.')) ? path : path + QStringLiteral(".png");
    QSize shown;

    QVERIFY(onChart([&](const Chart& chart) {
        // Kept so the saved figure can be compared with the proportions shown on screen.
        shown = chart.view->chart()->size().toSize();
        // The error box follows once the file dialog has closed.
        std::optional<ModalHandler> errorBox;
        ModalHandler chooseFile(
            [&](QWidget* window) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                QVERIFY2(dialog, "no file dialog");
                QCOMPARE(dialog->objectName(), QStringLiteral("SaveFigureDialog"));
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                // PNG is the first filter, which is what gives a name without a suffix its ".png".
                QCOMPARE(dialog->nameFilters().first(), QStringLiteral("PNG image (*.png)"));
                // Typed into the name field, as the user does, and saved.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(path);
                if (fails)
                    errorBox.emplace(ModalHandler::closedAfter([&](QWidget* box) {
                        auto* message = qobject_cast<QMessageBox*>(box);
                        QVERIFY2(message, "no error box");
                        QCOMPARE(message->icon(), QMessageBox::Critical);
                        QVERIFY2(message->text().contains(path), qPrintable(message->text()));
                    }));
                QTest::keyClick(name, Qt::Key_Return);
            },
            ChartDeadlineMs);
        // A shortcut acts in the active window.
        chart.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(chart.form));
        // Ctrl+S opens the save dialog that `chooseFile` answers.
        QTest::keyClick(chart.view, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(chooseFile.done(), qPrintable(chooseFile.failure()));
        if (fails) {
            QVERIFY2(errorBox, "the file dialog wasn't answered");
            QVERIFY2(errorBox->done(), qPrintable(errorBox->failure()));
        }
    }));
    if (fails) {
        // A failed save must leave the folder empty; the missing subfolder is not created.
        QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        return;
    }
    QVERIFY2(QFileInfo::exists(written), qPrintable(written));
    // Exactly one file: nothing else is written beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
    if (written.endsWith(QStringLiteral(".png"))) {
        // 16 cm at 300 dpi, in the proportions of the chart as shown.
        const QImage image(written);
        QCOMPARE(image.width(), 1890);
        // The height follows the shown proportions. For example, with 800 by 500 shown, it is 1890
        // * 500 / 800 = 1181.25, with 1 px allowed.
        QVERIFY(qAbs(image.height() - 1890.0 * shown.height() / shown.width()) <= 1);
        QVERIFY(qAbs(image.dotsPerMeterX() - 11811) <= 1);
    } else if (written.endsWith(QStringLiteral(".svg"))) {
        QSvgRenderer svg(written);
        QVERIFY(svg.isValid());
        // The SVG view box keeps the chart's on-screen size in pixels.
        QCOMPARE(svg.viewBoxF().size().toSize(), shown);
    } else {
        QFile pdf(written);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }
}

void TestChartWindow::openBenthosChartIsReadAgain()
{
    // A count changed after the benthos sample's sums were read shows in the next chart.
    const int sample = goToSampleWith(1, 5);
    QVERIFY(sample > 0);
    TMainDataModule* m = m_fixture.module();
    // The chart dataset is already open here, so the chart window must read the sums again rather
    // than show the earlier result.
    QVERIFY(m->dtsChart2->isActive());
    const QList<Category> before = categories(1, sample);
    // Adds 1000 to the abundance of the sample's first BENTHOS row, counting a null abundance as
    // 0.
    m_fixture.execute(
        QStringLiteral("UPDATE BENTHOS SET ABUNDANCE = COALESCE(ABUNDANCE, 0) + 1000 "
                       "WHERE ID = (SELECT FIRST 1 ID FROM BENTHOS WHERE SAMPLE = ? ORDER BY ID)"),
        {sample});
    const QList<Category> after = categories(1, sample);
    QCOMPARE(after.size(), before.size());
    double changed = 0;
    for (int i = 0; i < after.size(); ++i)
        changed += after[i].sumA - before[i].sumA;
    // Summed over all categories, the abundance must grow by exactly 1000, whichever category the
    // changed row belongs to.
    QCOMPARE(changed, 1000.0);

    QVERIFY(onChart([&](const Chart& chart) {
        const QList<QBarSet*> sets = chart.bars->series()->barSets();
        QCOMPARE(sets.size(), after.size());
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(barValue(sets[i]), after[i].sumA);
    }));
}

QTEST_MAIN(TestChartWindow)
#include "tst_window.moc"
