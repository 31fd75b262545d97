/*
 * Turns painting and mouse input into signals. A flag pairs a left press with its release, so
 * clicked is emitted only when a left press in this widget is followed by a left release inside
 * its rectangle.
 */
#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {}

void PaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    emit paint(painter);
}

void PaintBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    emit mouseDown(event);
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release with no matching left press in this widget is ignored.
    if (event->button() != Qt::LeftButton || !m_leftPressed)
        return;
    m_leftPressed = false;
    const QPoint position = event->position().toPoint();
    if (rect().contains(position))
        emit clicked(position);
}

} // namespace ui
