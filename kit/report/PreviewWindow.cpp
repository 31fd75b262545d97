/*
 * Builds the modal preview around a PreviewPageView: one set of actions serves both the tool bar
 * and the right-click menu, and updateState enables them by whether a report is present with no
 * builder running. A builder runs in slices from zero-delay timers, each slice stepping until
 * BuildSliceMs pass, and m_buildScheduled keeps at most one timer queued. When the builder
 * finishes, its report goes to the view and reportReady is emitted; an exception stops the build,
 * goes to the error handler and rejects the dialog. Esc first leaves full screen, then closes and
 * drops the builder.
 */
#include "PreviewWindow.h"

#include "PdfExport.h"
#include "PreviewPageView.h"
#include "PrinterAccess.h"
#include "ReportBuilder.h"
#include "ReportPrinter.h"

#include <QActionGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <db/Error.h>

namespace report {

namespace {

// Building gives the event loop a turn this often, so that the window answers meanwhile.
constexpr int BuildSliceMs = 40;

// Items of the editable zoom box; other percentages can be typed.
const int ZoomChoices[] = {25, 50, 75, 100, 150, 200, 300, 400};

} // namespace

// The default printer access and the static error box stay until the setters replace them.
PreviewWindow::PreviewWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_view(new PreviewPageView(this)), m_toolBar(new QToolBar(this)), m_status(new QLabel(this)),
      m_printerAccess(std::make_shared<PrinterAccess>()), m_errorHandler(&PreviewWindow::showError)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(caption());
    setModal(true);
    setSizeGripEnabled(false);
    m_status->setObjectName(QStringLiteral("PreviewStatus"));
    m_status->setContentsMargins(6, 2, 6, 2);

    // Actions come first since the tool bar and menu add them; the tool bar also creates m_zoomBox
    // and m_pageBox, which updateState uses.
    createActions();
    createToolBar();
    createMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);

    // Each page change, from scrolling too, refreshes navigation enabling, the page box and the
    // status.
    connect(m_view, &PreviewPageView::currentPageChanged, this, [this] { updateState(); });
    connect(m_view, &PreviewPageView::zoomChanged, this, &PreviewWindow::showZoom);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_view->mapToGlobal(at)); });

    setWindowState(Qt::WindowMaximized);
    // The view starts at zoom 1 without emitting, so the box is filled here.
    showZoom(m_view->zoom());
    updateState();
}

PreviewWindow::~PreviewWindow() = default;

QString PreviewWindow::caption()
{
    return tr("Preview");
}

void PreviewWindow::showError(QWidget* parent, const std::exception& error)
{
    QMessageBox::critical(parent, caption(), db::errorText(error));
}

QAction* PreviewWindow::addAction(const char* name, const QString& text, const QString& key)
{
    // Each action is owned by the window, with its text as tool tip; an empty key gives no
    // shortcut.
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(text);
    if (!key.isEmpty())
        action->setShortcut(QKeySequence(key));
    return action;
}

void PreviewWindow::createActions()
{
    m_print = addAction("btnPrint", tr("Print"), QStringLiteral("Ctrl+P"));
    m_exportPdf = addAction("btnExportPdf", tr("Export to PDF"));
    m_wholePage = addAction("btnZoomWholePage", tr("Whole Page"));
    m_pageWidth = addAction("btnZoomPageWidth", tr("Page Width"));
    m_zoom100 = addAction("btnZoom100", tr("100%"));
    m_twoPages = addAction("btnZoomTwoPages", tr("Two Pages"));
    m_fullScreen = addAction("btnFullScreen", tr("Full Screen"));
    m_fullScreen->setCheckable(true);
    m_dragTool = addAction("btnDragTool", tr("Drag tool"));
    m_zoomTool = addAction("btnZoomTool", tr("Zoom tool"));
    // In a group the two tools are exclusive, so checking one unchecks the other.
    auto* tools = new QActionGroup(this);
    for (QAction* tool : {m_dragTool, m_zoomTool}) {
        tool->setCheckable(true);
        tools->addAction(tool);
    }
    m_dragTool->setChecked(true);
    m_firstPage = addAction("btnFirstPage", tr("First Page"), QStringLiteral("Ctrl+Home"));
    m_priorPage = addAction("btnPriorPage", tr("Prior Page"));
    m_nextPage = addAction("btnNextPage", tr("Next Page"));
    m_lastPage = addAction("btnLastPage", tr("Last Page"), QStringLiteral("Ctrl+End"));
    m_close = addAction("btnClose", tr("Close"));
    m_firstPage->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    m_priorPage->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    m_nextPage->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    m_lastPage->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));

    connect(m_print, &QAction::triggered, this, &PreviewWindow::printReport);
    connect(m_exportPdf, &QAction::triggered, this, &PreviewWindow::exportPdf);
    connect(m_wholePage, &QAction::triggered, this,
            [this] { m_view->setFit(PreviewPageView::Fit::WholePage); });
    connect(m_pageWidth, &QAction::triggered, this,
            [this] { m_view->setFit(PreviewPageView::Fit::PageWidth); });
    connect(m_zoom100, &QAction::triggered, this, [this] { m_view->setZoom(1.0); });
    connect(m_twoPages, &QAction::triggered, this,
            [this] { m_view->setFit(PreviewPageView::Fit::TwoPages); });
    connect(m_fullScreen, &QAction::toggled, this, &PreviewWindow::toggleFullScreen);
    connect(m_dragTool, &QAction::triggered, this, [this] { m_view->setTool(PreviewPageView::Tool::Drag); });
    connect(m_zoomTool, &QAction::triggered, this, [this] { m_view->setTool(PreviewPageView::Tool::Zoom); });
    connect(m_firstPage, &QAction::triggered, this, [this] { m_view->goToPage(0); });
    // goToPage clamps, so Prior on the first page stays there and Next on the last too.
    connect(m_priorPage, &QAction::triggered, this, [this] { m_view->goToPage(m_view->currentPage() - 1); });
    connect(m_nextPage, &QAction::triggered, this, [this] { m_view->goToPage(m_view->currentPage() + 1); });
    connect(m_lastPage, &QAction::triggered, this, [this] { m_view->goToPage(m_view->pageCount() - 1); });
    connect(m_close, &QAction::triggered, this, &PreviewWindow::closePreview);
}

void PreviewWindow::createToolBar()
{
    m_toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addAction(m_print);
    m_toolBar->addAction(m_exportPdf);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_wholePage);
    m_toolBar->addAction(m_pageWidth);
    m_toolBar->addAction(m_zoom100);
    m_toolBar->addAction(m_twoPages);

    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setToolTip(tr("Zoom"));
    for (int percent : ZoomChoices)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent));
    connect(m_zoomBox, &QComboBox::textActivated, this, &PreviewWindow::zoomBoxChosen);
    // A typed zoom that matches no item takes effect on Enter too.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { zoomBoxChosen(m_zoomBox->currentText()); });
    m_toolBar->addWidget(m_zoomBox);
    m_toolBar->addAction(m_fullScreen);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_dragTool);
    m_toolBar->addAction(m_zoomTool);
    m_toolBar->addSeparator();

    for (QAction* navigation : {m_firstPage, m_priorPage}) {
        m_toolBar->addAction(navigation);
        // The bar shows text only, so the navigation buttons are switched to icons alone.
        if (QWidget* button = m_toolBar->widgetForAction(navigation))
            static_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    m_pageBox = new QSpinBox(m_toolBar);
    m_pageBox->setObjectName(QStringLiteral("edPageNumber"));
    m_pageBox->setToolTip(tr("Page"));
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The value changes on Enter or leaving the box, so typing 12 does not first jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setMinimumWidth(m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        // The box counts from 1 and the view from 0; entering the page already shown does nothing.
        if (page - 1 != m_view->currentPage())
            m_view->goToPage(page - 1);
    });
    m_toolBar->addWidget(m_pageBox);
    for (QAction* navigation : {m_nextPage, m_lastPage}) {
        m_toolBar->addAction(navigation);
        if (QWidget* button = m_toolBar->widgetForAction(navigation))
            static_cast<QToolButton*>(button)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_close);
}

void PreviewWindow::createMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PreviewMenu"));
    m_menu->addAction(m_print);
    m_menu->addAction(m_exportPdf);
    m_menu->addSeparator();
    for (QAction* zoom : {m_wholePage, m_pageWidth, m_zoom100, m_twoPages, m_fullScreen})
        m_menu->addAction(zoom);
    m_menu->addSeparator();
    m_menu->addAction(m_dragTool);
    m_menu->addAction(m_zoomTool);
    m_menu->addSeparator();
    for (QAction* navigation : {m_firstPage, m_priorPage, m_nextPage, m_lastPage})
        m_menu->addAction(navigation);
    m_menu->addSeparator();
    m_menu->addAction(m_close);
}

void PreviewWindow::setBuilder(std::unique_ptr<ReportBuilder> builder)
{
    m_builder = std::move(builder);
    // A new builder starts again from start(); dropping the old report clears the view and
    // disables the actions.
    m_buildStarted = false;
    m_report.reset();
    m_view->setReport(nullptr);
    updateState();
    // A hidden window waits for showEvent to start building.
    if (isVisible() && !m_buildScheduled) {
        m_buildScheduled = true;
        QTimer::singleShot(0, this, &PreviewWindow::buildSome);
    }
}

void PreviewWindow::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    m_view->setReport(m_report);
    updateState();
}

void PreviewWindow::setPdfExport(const PdfExport* pdfExport)
{
    m_pdfExport = pdfExport;
    updateState();
}

void PreviewWindow::setPrinterAccess(std::shared_ptr<PrinterAccess> access)
{
    m_printerAccess = access ? std::move(access) : std::make_shared<PrinterAccess>();
}

void PreviewWindow::setErrorHandler(ErrorHandler handler)
{
    m_errorHandler = handler ? std::move(handler) : ErrorHandler(&PreviewWindow::showError);
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing again while a slice is queued adds no second one.
    if (m_builder && !m_buildScheduled) {
        m_buildScheduled = true;
        QTimer::singleShot(0, this, &PreviewWindow::buildSome);
    }
}

void PreviewWindow::buildSome()
{
    // Cleared first, so a later call in this slice or from setBuilder can queue the next one.
    m_buildScheduled = false;
    if (!m_builder)
        return;
    try {
        if (!m_buildStarted) {
            // start runs once per builder, in the first slice.
            m_builder->start();
            m_buildStarted = true;
        }
        QElapsedTimer slice;
        slice.start();
        bool more = true;
        // Each slice runs at least one step and ends after the first step finishing past 40 ms, so
        // a long step stretches it.
        while (more && slice.elapsed() < BuildSliceMs)
            more = m_builder->step();
        if (more) {
            // Shows how many pages the builder has made so far.
            m_status->setText(tr("Building the report: page %1").arg(m_builder->report().pageCount()));
            m_buildScheduled = true;
            QTimer::singleShot(0, this, &PreviewWindow::buildSome);
            return;
        }
        std::shared_ptr<const PreparedReport> report = m_builder->finish();
        // Dropped before setReport so that updateState sees no builder and enables the actions.
        m_builder.reset();
        setReport(std::move(report));
        emit reportReady();
    } catch (const std::exception& error) {
        // The data closes before the error box opens; QDialog::reject skips the full-screen step
        // of this class's reject.
        stopBuilding();
        m_errorHandler(this, error);
        QDialog::reject();
    }
}

void PreviewWindow::stopBuilding()
{
    // Dropping the builder closes the report's data.
    m_builder.reset();
    updateState();
}

// Esc leaves full screen first, and closes the preview after.
void PreviewWindow::reject()
{
    if (m_fullScreen->isChecked()) {
        // Unchecking fires toggled, which restores the maximised state.
        m_fullScreen->setChecked(false);
        return;
    }
    closePreview();
}

void PreviewWindow::closePreview()
{
    stopBuilding();
    QDialog::reject();
}

void PreviewWindow::updateState()
{
    // A report without a running builder; while building, everything below is disabled.
    const bool ready = m_report && !m_builder;
    const int count = ready ? m_report->pageCount() : 0;
    // -1 without a report, so the page box shows 0.
    const int current = ready ? m_view->currentPage() : -1;
    m_print->setEnabled(ready);
    m_exportPdf->setEnabled(ready && m_pdfExport);
    for (QAction* zoom : {m_wholePage, m_pageWidth, m_zoom100, m_twoPages})
        zoom->setEnabled(ready);
    m_zoomBox->setEnabled(ready);
    m_firstPage->setEnabled(ready && current > 0);
    m_priorPage->setEnabled(ready && current > 0);
    m_nextPage->setEnabled(ready && current < count - 1);
    m_lastPage->setEnabled(ready && current < count - 1);
    m_pageBox->setEnabled(ready);
    {
        // Blocked so that setting the value does not call goToPage back.
        const QSignalBlocker blocker(m_pageBox);
        // With no pages the box's range is 0 to 0.
        m_pageBox->setRange(count > 0 ? 1 : 0, std::max(count, 0));
        m_pageBox->setValue(current + 1);
    }
    if (ready)
        m_status->setText(tr("Page %1 of %2").arg(current + 1).arg(count));
    else if (m_builder)
        m_status->setText(tr("Building the report..."));
}

void PreviewWindow::showZoom(double zoom)
{
    // Whole percents only: zoom 0.333 shows 33%.
    m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
}

void PreviewWindow::zoomBoxChosen(const QString& text)
{
    // "150 %" loses the sign and spaces and becomes 1.5; text that is no positive number leaves
    // the zoom and shows it again, and setZoom clamps the rest to 10% to 1000%.
    QString number = text.trimmed();
    if (number.endsWith(u'%'))
        number.chop(1);
    bool ok = false;
    const double percent = number.trimmed().toDouble(&ok);
    if (ok && percent > 0)
        m_view->setZoom(percent / 100);
    showZoom(m_view->zoom());
}

void PreviewWindow::printReport()
{
    // Printing starts from the view's current page, counted from 0.
    if (m_report)
        ReportPrinter::printInteractively(*m_report, m_view->currentPage(), *m_printerAccess, this);
}

void PreviewWindow::exportPdf()
{
    if (m_report && m_pdfExport)
        m_pdfExport->exportInteractively(*m_report, m_view->currentPage(), this);
}

void PreviewWindow::toggleFullScreen(bool on)
{
    if (on)
        setWindowState(windowState() | Qt::WindowFullScreen);
    else
        setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
}

} // namespace report
