#pragma once

#include "PreparedReport.h"

#include <QAbstractScrollArea>
#include <memory>

namespace report {

// The preview's pages on a grey desk, one under the other (two side by side in the two-pages
// view), at a zoom where 100% is the paper's real size on the screen. The drag tool moves the
// pages with the mouse; the zoom tool enlarges at a click (Shift+click makes smaller).
class PreviewPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Fit
    {
        None,
        WholePage,
        PageWidth,
        TwoPages
    };
    enum class Tool
    {
        Drag,
        Zoom
    };

    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 10;

    explicit PreviewPageView(QWidget* parent = nullptr);

    void setReport(std::shared_ptr<const PreparedReport> report);
    int pageCount() const;

    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // leaves any fit
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    Tool tool() const { return m_tool; }
    void setTool(Tool tool);

    // From 0; -1 without pages.
    int currentPage() const { return m_current; }
    void goToPage(int page);

    double pixelsPerMm() const;
    // Where a page stands in the viewport.
    QRectF pageRect(int page) const;

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSizeF pagePixels() const;
    int columns() const;
    QSizeF contentSize() const;
    double leftOffset() const;
    void applyZoom(double zoom, QPointF anchor);
    void applyFit();
    void updateScrollBars();
    void followScroll();
    void setCurrent(int page);
    void updateCursor();

    std::shared_ptr<const PreparedReport> m_report;
    double m_zoom = 1;
    Fit m_fit = Fit::None;
    Tool m_tool = Tool::Drag;
    int m_current = -1;
    bool m_scrollingToPage = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_scrollStart;
};

} // namespace report
