/*
 * Draws tabs as flat buttons. FlatTabBar sizes each tab from its text plus padding and a trailing
 * gap, and paints the current tab sunken and the tab under the mouse raised. FlatPageControl puts
 * that bar in a tab widget in document mode, which draws no frame around the pages.
 */
#include "FlatPageControl.h"

#include <QPainter>
#include <qdrawutil.h>

namespace ui {

namespace {

constexpr int TextPadding = 10;
constexpr int TabGap = 3;

} // namespace

FlatTabBar::FlatTabBar(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setFocusPolicy(Qt::NoFocus);
    // WA_Hover makes the bar repaint when the mouse enters or leaves it, so a raised tab appears
    // and clears.
    setAttribute(Qt::WA_Hover);
}

void FlatTabBar::setTabHeight(int height)
{
    m_tabHeight = height;
    updateGeometry();
    update();
}

QSize FlatTabBar::tabSizeHint(int index) const
{
    // A text 40 px wide gives 40 + 2*10 + 3 = 63 px. The last TabGap pixels stay blank between
    // buttons, as paintEvent trims them off.
    return {fontMetrics().horizontalAdvance(tabText(index)) + 2 * TextPadding + TabGap, m_tabHeight};
}

void FlatTabBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < count(); ++i) {
        const QRect button = tabRect(i).adjusted(0, 1, -TabGap, -1);
        if (i == currentIndex()) {
            qDrawShadePanel(&painter, button, palette(), true, 1, &palette().brush(QPalette::Midlight));
        } else if (underMouse() && button.contains(mouse)) {
            qDrawShadePanel(&painter, button, palette(), false, 1);
        }
        painter.setPen(
            palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // A pressed button shows its text one pixel down and right.
        const QRect text = i == currentIndex() ? button.translated(1, 1) : button;
        painter.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
    }
}

FlatPageControl::FlatPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new FlatTabBar(this));
    setDocumentMode(true);
}

} // namespace ui
