/*
 * Lays out a prepared report's pages in a scrollable grid of one or two columns, with Gap pixels
 * around and between them, and paints each visible page through PageRenderer at pixelsPerMm. Zoom
 * scales the screen's logical DPI turned into pixels per millimetre, and each fit mode works its
 * zoom out again from the viewport size on every resize. Scroll bar ranges come from contentSize,
 * so a change of zoom, fit or report runs updateScrollBars before any scroll value is set.
 * Scrolling by bars, drag or goToPage moves the current page, announced through
 * currentPageChanged, while zoom changes emit zoomChanged.
 */
#include "PreviewPageView.h"

#include "PageRenderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Also sets the scroll bars' single step, 2 * Gap = 20 pixels.
constexpr double Gap = 10; // pixels around and between pages
// Each zoom-tool click or wheel notch multiplies or divides the zoom by this; two notches give
// 1.25 * 1.25 = 1.5625.
constexpr double ZoomStep = 1.25;

} // namespace

PreviewPageView::PreviewPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PreviewPageView"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    // The first cursor matches the default drag tool.
    updateCursor();
}

void PreviewPageView::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    // Fitting runs first so that the scroll ranges use the fitted zoom; a null report leaves no
    // pages and current page -1.
    applyFit();
    updateScrollBars();
    setCurrent(pageCount() > 0 ? 0 : -1);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int PreviewPageView::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

double PreviewPageView::pixelsPerMm() const
{
    // 25.4 mm per inch: at zoom 1 and 96 dpi a millimetre spans about 3.78 pixels.
    return m_zoom * logicalDpiX() / 25.4;
}

QSizeF PreviewPageView::pagePixels() const
{
    return m_report ? m_report->pageSize() * pixelsPerMm() : QSizeF();
}

int PreviewPageView::columns() const
{
    return m_fit == Fit::TwoPages ? 2 : 1;
}

QSizeF PreviewPageView::contentSize() const
{
    const int count = pageCount();
    if (count == 0)
        return {};
    const QSizeF page = pagePixels();
    // A lone page in the two-column mode takes one column's width, while rows round up: 3 pages in
    // two columns make 2 rows, 2 page widths plus 3 gaps wide.
    const int cols = std::min(columns(), count);
    const int rows = (count + columns() - 1) / columns();
    return QSizeF(cols * page.width() + (cols + 1) * Gap, rows * page.height() + (rows + 1) * Gap);
}

double PreviewPageView::leftOffset() const
{
    // Centres content narrower than the viewport; wider content starts at 0 and scrolls.
    return std::max(0.0, (viewport()->width() - contentSize().width()) / 2);
}

QRectF PreviewPageView::pageRect(int page) const
{
    const QSizeF size = pagePixels();
    const int row = page / columns();
    const int col = page % columns();
    // The same gap grid as contentSize, shifted by the scroll values, so the rectangle is in
    // viewport coordinates.
    const double x = leftOffset() + Gap + col * (size.width() + Gap) - horizontalScrollBar()->value();
    const double y = Gap + row * (size.height() + Gap) - verticalScrollBar()->value();
    return QRectF(QPointF(x, y), size);
}

void PreviewPageView::setZoom(double zoom)
{
    m_fit = Fit::None;
    applyZoom(zoom, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void PreviewPageView::applyZoom(double zoom, QPointF anchor)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // The point of the pages under `anchor` stays under it.
    const QPointF content(anchor.x() + horizontalScrollBar()->value() - leftOffset(),
                          anchor.y() + verticalScrollBar()->value());
    const double ratio = zoom / m_zoom;
    // Zooming past MaxZoom clamps to the same value and emits nothing.
    const bool changed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;
    // New ranges come before the new values, so that the values are not clamped to the old,
    // smaller ranges.
    updateScrollBars();
    horizontalScrollBar()->setValue(qRound(content.x() * ratio - anchor.x() + leftOffset()));
    verticalScrollBar()->setValue(qRound(content.y() * ratio - anchor.y()));
    viewport()->update();
    if (changed)
        emit zoomChanged(m_zoom);
}

void PreviewPageView::setFit(Fit fit)
{
    m_fit = fit;
    // Saved before applyFit, whose scrolling can move the current page, and restored by goToPage.
    const int page = m_current;
    applyFit();
    if (page >= 0)
        goToPage(page);
}

void PreviewPageView::applyFit()
{
    if (m_fit == Fit::None || !m_report) {
        updateScrollBars();
        return;
    }
    // The paper in pixels at zoom 1, so each fit's ratio below is the zoom itself.
    const QSizeF paper = m_report->pageSize() * (logicalDpiX() / 25.4);
    const double width = viewport()->width();
    const double height = viewport()->height();
    double zoom = m_zoom;
    switch (m_fit) {
    case Fit::WholePage:
        zoom = std::min((width - 2 * Gap) / paper.width(), (height - 2 * Gap) / paper.height());
        break;
    case Fit::PageWidth:
        // Leaves room for the vertical scroll bar.
        zoom = (width - 2 * Gap - verticalScrollBar()->sizeHint().width()) / paper.width();
        break;
    case Fit::TwoPages:
        // Two pages and three gaps across; one page height and two gaps down.
        zoom = std::min((width - 3 * Gap) / (2 * paper.width()), (height - 2 * Gap) / paper.height());
        break;
    case Fit::None:
        break;
    }
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const bool changed = !qFuzzyCompare(zoom, m_zoom);
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
    if (changed)
        emit zoomChanged(m_zoom);
}

void PreviewPageView::setTool(Tool tool)
{
    m_tool = tool;
    updateCursor();
}

void PreviewPageView::updateCursor()
{
    viewport()->setCursor(m_tool == Tool::Drag ? Qt::OpenHandCursor : Qt::CrossCursor);
}

void PreviewPageView::updateScrollBars()
{
    const QSizeF content = contentSize();
    // A range ends where the content's far edge meets the viewport's; content smaller than the
    // viewport gives range 0.
    horizontalScrollBar()->setRange(0, std::max(0, qCeil(content.width()) - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, qCeil(content.height()) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(qMax(1, qRound(Gap * 2)));
    horizontalScrollBar()->setSingleStep(qMax(1, qRound(Gap * 2)));
}

void PreviewPageView::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    const int row = page / columns();
    // Keeps followScroll, reached through scrollContentsBy, from choosing the row's first page, so
    // goToPage(3) in two columns leaves page 3 current, not 2.
    m_scrollingToPage = true;
    // Scrolls so the row's gap above shows.
    verticalScrollBar()->setValue(qRound(row * (pagePixels().height() + Gap)));
    m_scrollingToPage = false;
    setCurrent(page);
    viewport()->update();
}

void PreviewPageView::setCurrent(int page)
{
    if (page == m_current)
        return;
    m_current = page;
    emit currentPageChanged(page);
}

void PreviewPageView::followScroll()
{
    if (m_scrollingToPage || pageCount() == 0)
        return;
    // The page of the topmost row that shows more than its bottom edge.
    const double rowHeight = pagePixels().height() + Gap;
    // The quarter row lets the next row count once three quarters of this one have scrolled off:
    // with rows of 1000 pixels, scroll 750 gives row 1.
    const int row =
        std::max(0, static_cast<int>(std::floor((verticalScrollBar()->value() + rowHeight / 4) / rowHeight)));
    const int page = std::min(pageCount() - 1, row * columns());
    // Switches only on a new row or a page that no longer exists, so a right-hand page chosen in a
    // two-page row stays current.
    if (m_current / columns() != row || m_current >= pageCount())
        setCurrent(page);
}

void PreviewPageView::scrollContentsBy(int, int)
{
    // The deltas go unused: pageRect reads the bar values, so the whole viewport repaints.
    followScroll();
    viewport()->update();
}

void PreviewPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Refits after the viewport has its new size, so fit modes follow the window.
    applyFit();
}

void PreviewPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (!m_report)
        return;
    const QRectF visible = viewport()->rect();
    const double scale = pixelsPerMm();
    for (int i = 0; i < pageCount(); ++i) {
        const QRectF rect = pageRect(i);
        // Pages outside the viewport are skipped.
        if (!rect.intersects(visible))
            continue;
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 90));
        painter.fillRect(rect, Qt::white);
        painter.save();
        // Clipping keeps the page's drawing inside its paper.
        painter.setClipRect(rect);
        PageRenderer::render(painter, m_report->page(i), rect.topLeft(), scale);
        painter.restore();
        painter.setPen(Qt::darkGray);
        painter.drawRect(rect);
    }
}

void PreviewPageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (m_tool == Tool::Zoom) {
        // Shift+click zooms out.
        const bool smaller = event->modifiers() & Qt::ShiftModifier;
        m_fit = Fit::None;
        applyZoom(smaller ? m_zoom / ZoomStep : m_zoom * ZoomStep, event->position());
        return;
    }
    m_dragging = true;
    // The pointer and scroll position at press; moves are measured against both.
    m_dragStart = event->position().toPoint();
    m_scrollStart = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void PreviewPageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->position().toPoint() - m_dragStart;
    // Pages follow the mouse: dragging right 50 pixels lowers the horizontal value by 50.
    horizontalScrollBar()->setValue(m_scrollStart.x() - moved.x());
    verticalScrollBar()->setValue(m_scrollStart.y() - moved.y());
}

void PreviewPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        updateCursor();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void PreviewPageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        m_fit = Fit::None;
        // 120 angle units make one notch; smaller deltas from fine wheels give fractional powers.
        const double steps = event->angleDelta().y() / 120.0;
        applyZoom(m_zoom * std::pow(ZoomStep, steps), event->position());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

} // namespace report
