/*
 * Builds and runs the modal chart window for one sample. ShowChart opens or refreshes the chart
 * dataset, creates a TChartForm, fills its F fields from the header record, binds both series and
 * sets up the abundance tab before exec. The form holds a bar series and a pie series on one
 * chart, one of them active at a time; the Bar and Pie actions switch between them and rebuild the
 * legend from the active series. A tab change, by click or by Ctrl+B and Ctrl+N, runs SetupChart,
 * which moves both series to the tab's value column and rewrites the titles.
 */
#include "ChartForm.h"

#include "CategoryBars.h"
#include "CategoryColours.h"
#include "CategoryPie.h"
#include "ChartFigure.h"
#include "ChartLegend.h"
#include "ChartTexts.h"
#include "DBChart.h"
#include "FigureFileDialog.h"
#include "Printers.h"

#include <ApplicationError.h>
#include <MainDataModule.h>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <db/DataSet.h>
#include <db/Field.h>
#include <memory>
#include <ui/ActionList.h>
#include <ui/EdgeToolBar.h>
#include <ui/FlatPageControl.h>

namespace {

QFont windowFont()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    // A pixel size keeps the window's text the same height at any screen DPI.
    tahoma.setPixelSize(TChartForm::FontPixelSize);
    return tahoma;
}

// The value column of a tab.
QString valueColumn(int tab)
{
    // Every tab but the biomass one shows the abundance column.
    return tab == TChartTexts::BiomassTab ? QStringLiteral("Sum_B") : QStringLiteral("Sum_A");
}

} // namespace

TChartForm::TChartForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ChartForm"));
    setFont(windowFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Order matters: the toolbar's buttons and the chart's context menu use actions that
    // createActions makes first.
    createActions();
    createToolBar();
    createTabs();
    createChart();

    resize(RestoredWidth, RestoredHeight);
    // Centres the restored size on the primary screen's free area; with no screen the window keeps
    // its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(RestoredWidth / 2, RestoredHeight / 2));

    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
    // Selects the abundance tab as the program does, so no setup runs yet; ShowChart calls
    // SetupChart once the data fields are filled in.
    FormCreate();
}

void TChartForm::createActions()
{
    // Without the data module the actions get no icons.
    const ImageList* images = MainDataModule ? &MainDataModule->ImageList1 : nullptr;
    auto action = [this, images](const char* name, const QString& hint, int picture) {
        auto* a = new ui::Action(QString::fromLatin1(name), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        if (images)
            a->setIcon(images->icon(picture));
        return a;
    };
    aClose = action("aClose", tr("Close"), ImageList::OpenDoor);
    aPreview = action("aPreview", tr("Preview"), ImageList::SheetWithMagnifier);
    aBar = action("aBar", tr("Bar"), ImageList::BarChart);
    aPie = action("aPie", tr("Pie"), ImageList::PieChart);
    aBar->setCheckable(true);
    aPie->setCheckable(true);
    // Bar starts checked to match the bars being active and the pie inactive when the chart is
    // created.
    aBar->setChecked(true);
    m_barOrPie = new QActionGroup(this);
    m_barOrPie->setExclusive(true);
    m_barOrPie->addAction(aBar);
    m_barOrPie->addAction(aPie);

    ActionList1 = new ui::ActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    for (QAction* a : {aClose, aPreview, aBar, aPie})
        ActionList1->addAction(a);

    connect(aClose, &QAction::triggered, this, &TChartForm::aCloseExecute);
    connect(aPreview, &QAction::triggered, this, &TChartForm::aPreviewExecute);
    // The preview stays enabled only while a printer is installed, checked whenever the action
    // asks to be updated.
    connect(aPreview, &ui::Action::updateRequested, this, &TChartForm::aPreviewUpdate);
    connect(aBar, &QAction::triggered, this, &TChartForm::aBarExecute);
    connect(aPie, &QAction::triggered, this, &TChartForm::aPieExecute);

    // A figure for a paper, by keyboard or from the chart's context menu.
    aSaveFigure = new QAction(tr("Save figure..."), this);
    aSaveFigure->setObjectName(QStringLiteral("aSaveFigure"));
    aSaveFigure->setShortcut(QKeySequence::Save);
    // WindowShortcut, with the action added to the form, makes Ctrl+S (the platform's Save key)
    // work from any control in this window.
    aSaveFigure->setShortcutContext(Qt::WindowShortcut);
    addAction(aSaveFigure);
    connect(aSaveFigure, &QAction::triggered, this, &TChartForm::aSaveFigureExecute);
}

void TChartForm::createToolBar()
{
    auto* toolBar = new ui::EdgeToolBar(this);
    ToolBar1 = toolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(ToolBarHeight);
    toolBar->addActionButton(aPreview, QStringLiteral("ToolButton2"));
    toolBar->addSeparatorWidget(QStringLiteral("ToolButton6"));
    toolBar->addActionButton(aBar, QStringLiteral("ToolButton1"));
    toolBar->addActionButton(aPie, QStringLiteral("ToolButton4"));
    toolBar->addSeparatorWidget(QStringLiteral("ToolButton5"));
    toolBar->addActionButton(aClose, QStringLiteral("ToolButton3"));
    toolBar->addSeparatorWidget(QStringLiteral("ToolButton7"));
    layout()->addWidget(ToolBar1);
}

void TChartForm::createTabs()
{
    auto* tabs = new ui::FlatTabBar(this);
    tabs->setTabHeight(TabHeight);
    TabControl1 = tabs;
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(tr("Abundance"));
    TabControl1->addTab(tr("Biomass"));
    TabControl1->setFixedHeight(TabHeight);
    // currentChanged arrives synchronously, so the flag set by selectTab is still up and program
    // changes are skipped.
    connect(TabControl1, &QTabBar::currentChanged, this, [this] {
        if (!m_tabChangeByProgram)
            TabControl1Change();
    });
    layout()->addWidget(TabControl1);
}

void TChartForm::createChart()
{
    DBChart1 = new TDBChart(this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    // A right click on the chart lists the chart's own actions, here only Save figure.
    DBChart1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBChart1->addAction(aSaveFigure);
    layout()->addWidget(DBChart1);

    Series1 = new TCategoryBars(DBChart1->chart(), this);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series2 = new TCategoryPie(DBChart1->chart(), this);
    Series2->setObjectName(QStringLiteral("Series2"));
    // Both series draw on the same chart; the pie starts hidden so the bars show first.
    Series2->setActive(false);
    // The legend is rebuilt whenever either series reads new points.
    connect(Series1, &TDataSeries::pointsChanged, this, &TChartForm::showLegend);
    connect(Series2, &TDataSeries::pointsChanged, this, &TChartForm::showLegend);
}

void TChartForm::FormCreate()
{
    selectTab(TChartTexts::AbundanceTab);
}

void TChartForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show; FormShow must run only on the first.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TChartForm::FormShow()
{
    // Qt Charts draws flat: the orthogonal view of the bars and the pie without depth.
    setWindowTitle(TChartTexts::caption(FKind));
    Series1->valueAxis()->setTitleText(TChartTexts::valueAxisTitle(FKind, TChartTexts::AbundanceTab));
}

bool TChartForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees keys for every window, so only key presses aimed at widgets in this window
    // are handled; returning true keeps the key from its control.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && FormKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TChartForm::FormKeyDown(QKeyEvent* event)
{
    // Escape closes the window whichever control has the focus.
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // Only the four modifier flags are compared, so Ctrl+Shift+B falls through while a keypad flag
    // does not stop a match.
    const Qt::KeyboardModifiers shifts =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (shifts != Qt::ControlModifier || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    if (event->key() != Qt::Key_B && event->key() != Qt::Key_N)
        return false;
    // B selects biomass and N abundance. selectTab suppresses the signal path, and the explicit
    // call runs setup once, even when that tab was already current.
    selectTab(event->key() == Qt::Key_B ? TChartTexts::BiomassTab : TChartTexts::AbundanceTab);
    TabControl1Change();
    return true;
}

void TChartForm::selectTab(int index)
{
    // The flag is raised only around setCurrentIndex, so a later click on a tab still runs setup.
    m_tabChangeByProgram = true;
    TabControl1->setCurrentIndex(index);
    m_tabChangeByProgram = false;
}

void TChartForm::TabControl1Change()
{
    // An error from setting up the chart is shown here and not passed on into the event loop.
    try {
        SetupChart(TabControl1->currentIndex());
    } catch (const std::exception& error) {
        showApplicationError(this, error);
    }
}

void TChartForm::bindSeries()
{
    // Both series are bound once, so switching between bars and pie needs no new binding.
    for (TDataSeries* series : {static_cast<TDataSeries*>(Series1), static_cast<TDataSeries*>(Series2)}) {
        series->setDataSet(FChartData);
        series->setLabelSource(QStringLiteral("CATEGORY"));
    }
}

void TChartForm::SetupChart(int Tab)
{
    DBChart1->setTitleLines({});
    // Both series read the same column, so switching the view keeps the measure.
    Series1->setValueSource(valueColumn(Tab));
    Series2->setValueSource(valueColumn(Tab));
    DBChart1->setTitleLines(TChartTexts::titleLines(FKind, Tab, FStationName, FDate, FDepth, FLayer));
    Series1->valueAxis()->setTitleText(TChartTexts::valueAxisTitle(FKind, Tab));
    emit chartSetUp(Tab);
}

void TChartForm::showLegend()
{
    // The legend follows the active series, with colours by dataset index as in the bars and the
    // pie slices, so it matches even a sorted pie.
    const TDataSeries* active = Series2->isActive() ? static_cast<TDataSeries*>(Series2) : Series1;
    QList<TLegendEntry> entries;
    for (int index = 0; index < active->points().size(); ++index)
        entries.append({categoryColour(index), active->points()[index].label});
    DBChart1->setLegendEntries(entries);
}

void TChartForm::aBarExecute()
{
    // The bars' becoming active runs their refit and replacing of the value marks.
    Series2->setActive(false);
    Series1->setActive(true);
    showLegend();
}

void TChartForm::aPieExecute()
{
    Series1->setActive(false);
    // From the toolbar the pie shows slices in dataset order; setValueOrder rebuilds them before
    // the pie becomes visible.
    Series2->setValueOrder(TCategoryPie::ValueOrder::None);
    Series2->setActive(true);
    showLegend();
}

void TChartForm::aPreviewExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    {
        QPrintPreviewDialog preview(&printer, this);
        preview.setObjectName(QStringLiteral("ChartPreview"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TChartForm::printChart);
        preview.exec();
    }
    DBChart1->viewport()->update();
}

void TChartForm::printChart(QPrinter* printer)
{
    QPainter painter(printer);
    // Across the page's printable width, in the chart's proportions, from the top.
    const QSizeF page = printer->pageLayout().paintRectPixels(printer->resolution()).size();
    const QRectF source = DBChart1->chartRect();
    // For an 800 × 600 chart on a 2000 × 2800 pixel page the figure is 1500 high; the page height
    // caps a tall chart.
    const qreal height = std::min(page.height(), page.width() * source.height() / source.width());
    TChartFigure::render(DBChart1->scene(), source, &painter, QRectF(0, 0, page.width(), height));
}

void TChartForm::aPreviewUpdate()
{
    aPreview->setEnabled(printerInstalled());
}

void TChartForm::aCloseExecute()
{
    close();
}

QString TChartForm::figureFileName() const
{
    const QString measure =
        TabControl1->currentIndex() == TChartTexts::BiomassTab ? tr("biomass") : tr("abundance");
    QString name = tr("Station %1 %2").arg(FStationName, measure);
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    return name + QStringLiteral(".png");
}

void TChartForm::aSaveFigureExecute()
{
    TFigureFileDialog dialog(this, figureFileName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // The saved figure takes the same chart rectangle that printing uses.
    if (!TChartFigure::save(DBChart1->scene(), DBChart1->chartRect(), dialog.figureFile(), &error))
        QMessageBox::critical(this, applicationTitle(), error, QMessageBox::Ok);
}

void ShowChart(db::DataSet* ChartData, db::DataSet* Header, int Kind, const QString& Layer)
{
    QWidget* parent = QApplication::activeWindow();
    // Closes the dataset on every way out, including the no-data return and an exception; an error
    // from closing is shown instead of being thrown from the guard.
    const auto closeData = qScopeGuard([ChartData, parent] {
        try {
            ChartData->close();
        } catch (const std::exception& error) {
            showApplicationError(parent, error);
        }
    });
    try {
        // An open dataset is read again: counts changed since it was read would otherwise be
        // charted with their old sums.
        if (ChartData->isActive())
            ChartData->fullRefresh();
        else
            ChartData->open();
        // An empty dataset gets a message and no window.
        if (ChartData->isEmpty()) {
            QMessageBox::critical(parent, applicationTitle(), TChartTexts::noData(), QMessageBox::Ok);
            return;
        }
        // The form is deleted when this block ends, after exec returns.
        const auto form = std::make_unique<TChartForm>(parent);
        form->FChartData = ChartData;
        form->FKind = Kind;
        form->FStationName = Header->field(QStringLiteral("STATION_NAME"))->asString();
        form->FDate = Header->field(QStringLiteral("DATE"))->asString();
        form->FDepth = Header->field(QStringLiteral("DEPTH"))->asString();
        // Only a zooplankton sample has a layer; other kinds keep FLayer empty.
        if (Kind == TChartTexts::Zooplankton)
            form->FLayer = Layer;
        // The F fields must be set first: SetupChart writes the titles from them, and the series
        // need their dataset before a value column is chosen.
        form->bindSeries();
        form->SetupChart(TChartTexts::AbundanceTab);
        form->setWindowState(Qt::WindowMaximized);
        form->exec();
    } catch (const std::exception& error) {
        showApplicationError(parent, error);
    }
}
