/*
 * A fixed tool bar of focusless icon buttons and etched separators that paints its own background
 * with a dark-over-light line on its top and bottom edges. Buttons and separators all take
 * ButtonHeight. The layout's margins and spacing are set on construction and set again after every
 * style change, so the ones the style applies never stay.
 */
#include "EdgeToolBar.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

namespace ui {

EdgeToolBar::EdgeToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    placeButtons();
}

QToolButton* EdgeToolBar::addActionButton(QAction* action, const QString& name)
{
    addAction(action);
    // The button exists only once addAction has made it, so it is looked up afterwards to be named
    // and sized.
    auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
    button->setObjectName(name);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* EdgeToolBar::addSeparatorWidget(const QString& name)
{
    auto* separator = new QFrame(this);
    separator->setObjectName(name);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedSize(SeparatorWidth, ButtonHeight);
    addWidget(separator);
    return separator;
}

void EdgeToolBar::placeButtons()
{
    // The buttons stand side by side just inside the edges, whatever margins the style asks for.
    layout()->setContentsMargins(EdgeWidth, EdgeWidth, EdgeWidth, EdgeWidth);
    layout()->setSpacing(0);
}

void EdgeToolBar::changeEvent(QEvent* event)
{
    // placeButtons runs after the base handling, so its margins are the ones left in place.
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        placeButtons();
}

void EdgeToolBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Each edge: a dark line above a light one.
    const int right = width() - 1;
    // Each edge takes EdgeWidth rows. With a height of 30 the line pairs fall on rows 0–1 and
    // 28–29.
    for (const int top : {0, height() - EdgeWidth}) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, top, right, top);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, top + 1, right, top + 1);
    }
}

} // namespace ui
