/*
 * Builds the main window in code: actions, a tool bar, and two sheets holding the zooplankton and
 * zoobenthos pages. It then starts in browse mode, with grids and card controls read-only. Most
 * controls are found later by object name through findChild, so those names tie this form to the
 * page classes. The handlers read the global MainDataModule; without it the pages aren't built,
 * the map and chart actions disable themselves, and the report handlers return early. Leaving edit
 * mode cancels any pending edit in the data module's datasets.
 */
#include "MainForm.h"

#include "OneInstance.h"

#include <ApplicationError.h>
#include <ChartForm.h>
#include <ChartTexts.h>
#include <DataErrorRouting.h>
#include <DialogReportParams1.h>
#include <DialogReportParams2.h>
#include <MainDataModule.h>
#include <MapForm.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <ReportByStations.h>
#include <ReportByTaxa.h>
#include <ZoobenthosPage.h>
#include <ZooplanktonPage.h>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/ActionList.h>
#include <ui/ApplicationEvents.h>
#include <ui/DBEdit.h>
#include <ui/DBGrid.h>
#include <ui/DBLookupComboBox.h>
#include <ui/DBMemo.h>
#include <ui/DBNavigator.h>
#include <ui/EdgeToolBar.h>
#include <ui/FlatPageControl.h>
#include <ui/SizePanel.h>
#include <ui/SpinEdit.h>

QPointer<TMainForm> MainForm;

namespace {

// The card controls of both pages, in the order they are switched.
const char* const CardControls[] = {
    "edtTemperature1", "edtSalinity1",  "edtPh1",          "edtTo",        "edtFrom",
    "DBMemo1",         "dbcbSediments", "edtTemperature2", "edtSalinity2", "edtSquare",
    "edtNumber",       "edtSecci",      "edtFlow",         "dbcbSamplers", "DBMemo2",
};

// Fixed width of the report button, which has both a body and a menu arrow (MenuButtonPopup).
constexpr int DropDownButtonWidth = 36;
// The pages' content stands this far inside the page control's edges.
constexpr int SheetBorder = 4;

// Every font of the window comes from here; the size is set in pixels, so it doesn't follow the
// screen's point scaling.
QFont windowFont()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(TMainForm::FontPixelSize);
    return tahoma;
}

// Tries one control type and returns false when the object isn't a Control, so callers can chain
// attempts until one type matches.
template <class Control> bool setControlReadOnly(QObject* control, bool value)
{
    auto* typed = qobject_cast<Control*>(control);
    if (!typed)
        return false;
    typed->setReadOnly(value);
    return true;
}

// Open, browsing and not empty: a dataset with a current row that no edit holds.
bool browsesRows(const db::DataSet* dataSet)
{
    return dataSet && dataSet->state() == db::DataSetState::Browse && !dataSet->isEmpty();
}

} // namespace

// Passes the process's command line, so m_arguments.value(1) is the first argument after the
// program name.
TMainForm::TMainForm(QWidget* parent) : TMainForm(QCoreApplication::arguments(), parent) {}

// CustomizeWindowHint with only these hints gives a title, system menu, minimize and close buttons
// but no maximize button, which fits the fixed size set below.
TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_arguments(arguments)
{
    setObjectName(QStringLiteral("MainForm"));
    setFont(windowFont());
    setFixedSize(ClientWidth, ClientHeight);

    LMDOneInstance1 = new TOneInstance(this);
    ApplicationEvents1 = new ui::ApplicationEvents(this);
    ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));
    // Each idle notification runs ApplicationEvents1Idle, which keeps the detail grid's enabled
    // state in step with dtsDetails.
    connect(ApplicationEvents1, &ui::ApplicationEvents::idle, this, &TMainForm::ApplicationEvents1Idle);

    // Order matters: createToolBar uses the actions and PopupMenu1 made by createActions, and
    // FormCreate and the focus lookup below find controls that createPages adds.
    createActions();
    createToolBar();
    createPages();
    connectDataErrors();

    FormCreate();
    // The sample tree has the focus when the window first shows.
    if (auto* tree = findChild<QWidget*>(QStringLiteral("DBTreeView1")))
        tree->setFocus(Qt::OtherFocusReason);
    // Runs after setFixedSize, so width() and height() are final; for example, an available area
    // of 1920×1040 at the origin has its centre at (959, 519), and the 748×566 window moves to
    // (585, 236).
    centreOnDesktop();
}

QString TMainForm::zooplanktonCaption()
{
    return tr("Velmar Sea") + tr(" - zooplankton");
}

QString TMainForm::zoobenthosCaption()
{
    return tr("Velmar Sea") + tr(" - zoobenthos");
}

QString TMainForm::readOnlyCaption()
{
    return tr(" (read-only)");
}

bool TMainForm::databaseReadOnly()
{
    return MainDataModule && MainDataModule->isReadOnly();
}

void TMainForm::setCaption(bool zooplankton)
{
    setWindowTitle((zooplankton ? zooplanktonCaption() : zoobenthosCaption()) +
                   (databaseReadOnly() ? readOnlyCaption() : QString()));
}

QString TMainForm::editSwitch()
{
    // Compared case-insensitively with the first command-line argument in FormCreate.
    return QStringLiteral("kqx");
}

void TMainForm::createActions()
{
    // Null without a data module; the actions are still created, only without icons.
    const ImageList* images = MainDataModule ? &MainDataModule->ImageList1 : nullptr;
    // The tag goes into QAction::data: acReport11 carries 1, acReport12 carries 2, and all the
    // others carry 0.
    auto action = [this, images](const char* name, const QString& caption, const QString& hint, int picture,
                                 int tag) {
        auto* a = new ui::Action(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            a->setToolTip(hint);
        if (picture >= 0 && images)
            a->setIcon(images->icon(picture));
        a->setData(tag);
        a->setIconVisibleInMenu(false);
        return a;
    };
    acExit = action("acExit", tr("Exit"), tr("Exit"), ImageList::OpenDoor, 0);
    acChart = action("acChart", QStringLiteral("acChart"), tr("Chart"), ImageList::BarChart, 0);
    acMap = action("acMap", QStringLiteral("acMap"), tr("Map"), ImageList::Globe, 0);
    acEdit = action("acEdit", QStringLiteral("acEdit"), tr("Editing"), ImageList::HandWritingOnSheet, 0);
    // Checkable: acEditExecute reads the resulting mode through isEditMode each time it is
    // triggered.
    acEdit->setCheckable(true);
    acReport10 = action("acReport10", tr("By stations"), {}, -1, 0);
    acReport11 = action("acReport11", tr("By taxa"), tr("Create report"), -1, 1);
    acReport12 = action("acReport12", QStringLiteral("???"), {}, -1, 2);
    acReportCross = action("acReportCross", tr("Cross-report"), {}, -1, 0);
    acReportCross->setEnabled(false);

    ActionList1 = new ui::ActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    for (QAction* a : {acExit, acChart, acMap, acEdit, acReport10, acReport11, acReport12, acReportCross})
        ActionList1->addAction(a);

    // Only acMap and acChart get updateRequested handlers, which recompute their enabled state;
    // acReport12 and acReportCross get no triggered handler.
    connect(acExit, &QAction::triggered, this, &TMainForm::acExitExecute);
    connect(acEdit, &QAction::triggered, this, &TMainForm::acEditExecute);
    connect(acMap, &QAction::triggered, this, &TMainForm::acMapExecute);
    connect(acMap, &ui::Action::updateRequested, this, &TMainForm::acMapUpdate);
    connect(acChart, &ui::Action::updateRequested, this, &TMainForm::acChartUpdate);
    connect(acChart, &QAction::triggered, this, &TMainForm::acChartExecute);
    connect(acReport10, &QAction::triggered, this, &TMainForm::acReport10Execute);
    connect(acReport11, &QAction::triggered, this, &TMainForm::acReport11Execute);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setFont(windowFont());
    PopupMenu1->addAction(acReport10);
    PopupMenu1->addAction(acReport11);
    PopupMenu1->addAction(acReportCross);
    PopupMenu1->setDefaultAction(acReport10);
    // The menu is the only place of the cross-report, and its item stays hidden.
    acReportCross->setVisible(false);
}

void TMainForm::createToolBar()
{
    ToolBar1 = new ui::EdgeToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(ImageList::Width, ImageList::Height));
    ToolBar1->setFixedHeight(ToolBarHeight);
    // Removes the tool bar's own entry from context menus; together with createPopupMenu returning
    // null, nothing offers to hide the bar.
    ToolBar1->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    tbtnMap = ToolBar1->addActionButton(acMap, QStringLiteral("tbtnMap"));
    tbtnChart = ToolBar1->addActionButton(acChart, QStringLiteral("tbtnChart"));

    // The report button shows its own picture and hint; its body runs the report by stations
    // and its arrow opens the menu.
    tbtnReport1 = new QToolButton(ToolBar1);
    tbtnReport1->setObjectName(QStringLiteral("tbtnReport1"));
    tbtnReport1->setAutoRaise(true);
    tbtnReport1->setFocusPolicy(Qt::NoFocus);
    tbtnReport1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbtnReport1->setIconSize(ToolBar1->iconSize());
    if (MainDataModule)
        tbtnReport1->setIcon(MainDataModule->ImageList1.icon(ImageList::Printer));
    tbtnReport1->setToolTip(tr("Report"));
    tbtnReport1->setMenu(PopupMenu1);
    tbtnReport1->setPopupMode(QToolButton::MenuButtonPopup);
    tbtnReport1->setFixedSize(DropDownButtonWidth, ui::EdgeToolBar::ButtonHeight);
    // The button isn't bound to acReport10, so a click on its body triggers the action here, and
    // the next connection copies the action's enabled state onto the button.
    connect(tbtnReport1, &QToolButton::clicked, acReport10, &QAction::trigger);
    connect(acReport10, &QAction::changed, tbtnReport1,
            [this] { tbtnReport1->setEnabled(acReport10->isEnabled()); });
    ToolBar1->addWidget(tbtnReport1);

    tbtnEdit = ToolBar1->addActionButton(acEdit, QStringLiteral("tbtnEdit"));
    ToolButton1 = ToolBar1->addSeparatorWidget(QStringLiteral("ToolButton1"));
    ToolButton2 = ToolBar1->addActionButton(acExit, QStringLiteral("ToolButton2"));
}

void TMainForm::createPages()
{
    PageControl1 = new ui::FlatPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    // Each sheet is a bare page with a SheetBorder margin and a spacing-free horizontal layout,
    // which its one page widget fills.
    auto sheet = [this](const char* name, const QString& caption) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(SheetBorder, SheetBorder, SheetBorder, SheetBorder);
        layout->setSpacing(0);
        PageControl1->addTab(page, caption);
        return page;
    };
    TabSheet1 = sheet("TabSheet1", tr("Zooplankton"));
    TabSheet2 = sheet("TabSheet2", tr("Zoobenthos"));

    // The pages bind to the data module's sources; without a module the window is the bare frame.
    if (MainDataModule) {
        m_zooplanktonPage = new TZooplanktonPage(TabSheet1);
        TabSheet1->layout()->addWidget(m_zooplanktonPage);
        m_zoobenthosPage = new TZoobenthosPage(TabSheet2);
        TabSheet2->layout()->addWidget(m_zoobenthosPage);
    }

    // Switches made through showPage set m_pageChangeByProgram, so the caption and focus follow
    // only switches that don't come from showPage.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!m_pageChangeByProgram)
            PageControl1Change();
    });
    // Runs right after the pages are built, so only the grids that exist now get the exit handler
    // that cancels pending edits.
    for (ui::DBGrid* grid : PageControl1->findChildren<ui::DBGrid*>())
        connect(grid, &ui::DBGrid::exited, this, [this, grid] { dbgSeasons1Exit(grid); });
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("GroupBox4")))
        box->installEventFilter(this);
}

void TMainForm::connectDataErrors()
{
    routeDataErrorsToErrorBox(this);
    if (MainDataModule)
        connect(MainDataModule, &TMainDataModule::dataSetError, this, [this](const QString& message) {
            QMessageBox::critical(this, applicationTitle(), message, QMessageBox::Ok);
        });
}

QMenu* TMainForm::createPopupMenu()
{
    // The tool bar can't be hidden.
    return nullptr;
}

void TMainForm::FormCreate()
{
    // showPage skips PageControl1Change, so the caption is set explicitly on the next line.
    showPage(TabSheet1);
    setCaption(true);
    // At this point the box may not have its laid-out height yet; eventFilter repeats the limit on
    // each resize of GroupBox4.
    limitDetailsPanel();
    // A database that can only be read has no edit mode.
    acEdit->setVisible(m_arguments.value(1).compare(editSwitch(), Qt::CaseInsensitive) == 0 &&
                       !databaseReadOnly());
    // All card controls start read-only; acEditExecute later switches them together with the
    // grids.
    SetCardsReadOnly(true);
    // Browse mode also marks the grids read-only, so that nothing can be deleted from them
    // without the edit switch.
    for (ui::DBGrid* grid : findChildren<ui::DBGrid*>()) {
        grid->setRowSelect(true);
        grid->setReadOnly(true);
    }
}

void TMainForm::limitDetailsPanel()
{
    const auto* box = findChild<QGroupBox*>(QStringLiteral("GroupBox4"));
    auto* panel = findChild<ui::SizePanel*>(QStringLiteral("RzSizePanel1"));
    // For example, a box 300 px high limits the panel to 150 px; if either control is missing,
    // nothing changes.
    if (box && panel)
        panel->setHeightLimit(box->height() / 2);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The box gets its real height only once the window is laid out.
    if (event->type() == QEvent::Resize && watched->objectName() == QStringLiteral("GroupBox4"))
        limitDetailsPanel();
    // Returns the base result, so the resize event still reaches the box.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showPage(QWidget* page)
{
    // The flag brackets the call because currentChanged is emitted synchronously inside
    // setCurrentWidget; if the page is already current, no signal comes at all.
    m_pageChangeByProgram = true;
    PageControl1->setCurrentWidget(page);
    m_pageChangeByProgram = false;
}

void TMainForm::PageControl1Change()
{
    // TabSheet1 is the zooplankton sheet; focus then goes to the named grid of the current page,
    // if it exists.
    const bool zooplankton = PageControl1->currentWidget() == TabSheet1;
    setCaption(zooplankton);
    const QString grid = zooplankton ? QStringLiteral("dbgSeasons1") : QStringLiteral("dbgYears");
    if (auto* focus = findChild<QWidget*>(grid))
        focus->setFocus(Qt::OtherFocusReason);
}

void TMainForm::SetCardsReadOnly(bool value)
{
    // Each name is tried as DBEdit, then DBMemo, then DBLookupComboBox, then SpinEdit; a name that
    // isn't found, or matches none of these types, is skipped.
    for (const char* name : CardControls) {
        QObject* control = findChild<QObject*>(QString::fromLatin1(name));
        if (!control)
            continue;
        if (!setControlReadOnly<ui::DBEdit>(control, value) &&
            !setControlReadOnly<ui::DBMemo>(control, value) &&
            !setControlReadOnly<ui::DBLookupComboBox>(control, value))
            setControlReadOnly<ui::SpinEdit>(control, value);
    }
}

bool TMainForm::isEditMode() const
{
    return tbtnEdit->isChecked();
}

void TMainForm::acEditExecute()
{
    // true shows each navigator's edit buttons and unlocks the grids and cards; false does the
    // reverse.
    const bool editing = isEditMode();
    for (ui::DBNavigator* navigator : findChildren<ui::DBNavigator*>()) {
        const ui::DBNavigator::Buttons shown = navigator->visibleButtons();
        // Only the EditButtons bits change; for example, a navigator showing just its move buttons
        // keeps them and gains or loses only the edit group.
        navigator->setVisibleButtons(editing ? shown | ui::DBNavigator::EditButtons
                                             : shown & ~ui::DBNavigator::EditButtons);
    }
    for (ui::DBGrid* grid : findChildren<ui::DBGrid*>()) {
        grid->setRowSelect(!editing);
        grid->setReadOnly(!editing);
    }
    SetCardsReadOnly(!editing);
    // Entering edit mode, or having no data module, stops here; pending edits are cancelled only
    // when leaving edit mode.
    if (editing || !MainDataModule)
        return;

    // The zooplankton chain from the top, then the zoobenthos chain: an unsaved change doesn't
    // outlive edit mode on either page.
    const TMainDataModule& dm = *MainDataModule;
    // Each of these eight datasets is dereferenced without a null check, so the data module must
    // provide all of them.
    for (db::DataSet* dataSet : {dm.dtsSeasons, dm.dtsStations, dm.dtsSamples1, dm.dtsPlankton, dm.dtsDetails,
                                 dm.dtsYears, dm.dtsSamples2, dm.dtsBenthos}) {
        if (!dataSet->isEditing())
            continue;
        // Each cancel has its own guard, so one failing cancel shows its error and the datasets
        // after it are still cancelled.
        try {
            dataSet->cancel();
        } catch (const std::exception& error) {
            showApplicationError(this, error);
        }
    }
}

void TMainForm::dbgSeasons1Exit(ui::DBGrid* sender)
{
    // A grid with no dataset, or whose dataset isn't editing, is left alone; otherwise the pending
    // edit is dropped, not posted.
    db::DataSet* dataSet = sender->dataSet();
    if (!dataSet || !dataSet->isEditing())
        return;
    try {
        dataSet->cancel();
    } catch (const std::exception& error) {
        showApplicationError(this, error);
    }
}

void TMainForm::ApplicationEvents1Idle()
{
    auto* grid = findChild<QWidget*>(QStringLiteral("dbgPlankton2"));
    if (!grid)
        return;
    const db::DataSet* details = MainDataModule ? MainDataModule->dtsDetails : nullptr;
    // Enabled only while dtsDetails is open and has rows; with no data module, both the grid and
    // its navigator are disabled.
    grid->setEnabled(details && details->isActive() && !details->isEmpty());
    if (auto* navigator = findChild<QWidget*>(QStringLiteral("dbnPlankton2")))
        navigator->setEnabled(grid->isEnabled());
}

void TMainForm::acExitExecute()
{
    close();
}

void TMainForm::acMapExecute()
{
    const bool zooplankton = PageControl1->currentWidget() == TabSheet1;
    try {
        // Each page maps its own coordinates against its own current-row dataset, the same dataset
        // acMapUpdate checks on that page.
        if (zooplankton)
            TMapForm::ShowMap(MainDataModule->dtsCoordinates1, MainDataModule->dtsStations);
        else
            TMapForm::ShowMap(MainDataModule->dtsCoordinates2, MainDataModule->dtsSamples2);
    } catch (const std::exception& error) {
        showApplicationError(this, error);
    }
}

void TMainForm::acMapUpdate()
{
    if (!MainDataModule)
        return acMap->setEnabled(false);
    const bool zooplankton = PageControl1->currentWidget() == TabSheet1;
    // Enabled only while the page's dataset is browsing a current row; for example, while a
    // station row is being edited, the map is disabled.
    acMap->setEnabled(browsesRows(zooplankton ? MainDataModule->dtsStations : MainDataModule->dtsSamples2));
}

void TMainForm::acChartUpdate()
{
    if (!MainDataModule)
        return acChart->setEnabled(false);
    const bool zooplankton = PageControl1->currentWidget() == TabSheet1;
    acChart->setEnabled(browsesRows(zooplankton ? MainDataModule->dtsPlankton : MainDataModule->dtsBenthos));
}

void TMainForm::acChartExecute()
{
    if (!MainDataModule)
        return;
    const TMainDataModule& dm = *MainDataModule;
    // On the zooplankton page the current sample's HORIZON field goes along as text; on the
    // zoobenthos page an empty string does.
    if (PageControl1->currentWidget() == TabSheet1)
        ShowChart(dm.dtsChart1, dm.dtsStations, TChartTexts::Zooplankton,
                  dm.dtsSamples1->field(QStringLiteral("HORIZON"))->asString());
    else
        ShowChart(dm.dtsChart2, dm.dtsSamples2, TChartTexts::Zoobenthos, QString());
}

void TMainForm::acReport10Execute()
{
    // Works only on the first page and only once the module and dialog exist; a cancelled dialog
    // ends without a report.
    if (PageControl1->currentIndex() != 0 || !MainDataModule || !DialogReportParams1)
        return;
    if (!DialogReportParams1->showModal())
        return;
    const TSeasonMonths months = DialogReportParams1->seasonMonths();
    // The report's parameters are set on the data module before show, which runs it with them.
    ReportByStations::setParameters(*MainDataModule, DialogReportParams1->stationFrom(),
                                    DialogReportParams1->stationTo(), months.MONTH1, months.MONTH2);
    ReportByStations::show(*MainDataModule, this);
}

void TMainForm::acReport11Execute()
{
    if (PageControl1->currentIndex() != 0 || !MainDataModule || !DialogReportParams2)
        return;
    if (!DialogReportParams2->showModal())
        return;
    const TSeasonMonths months = DialogReportParams2->seasonMonths();
    // Like the report by stations, plus the taxon picked in the dialog.
    ReportByTaxa::setParameters(*MainDataModule, DialogReportParams2->stationFrom(),
                                DialogReportParams2->stationTo(), DialogReportParams2->TaxonID, months.MONTH1,
                                months.MONTH2);
    ReportByTaxa::show(*MainDataModule, this);
}

void TMainForm::centreOnDesktop()
{
    // With no primary screen, the window keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
