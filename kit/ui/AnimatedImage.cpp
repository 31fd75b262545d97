/*
 * Draws one image of a frame list at the widget's top-left and steps through the list on its own
 * timer. setFrames and setTransparentColor both rebuild the drawn frames from the untouched source
 * list, so the colour can be changed or cleared later. The timer only advances an index and
 * repaints.
 */
#include "AnimatedImage.h"

#include "TransparentColor.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

AnimatedImage::AnimatedImage(QWidget* parent) : QWidget(parent)
{
    // A default of 100 ms per frame until setInterval changes it.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedImage::nextFrame);
}

void AnimatedImage::setFrames(const QList<QImage>& frames)
{
    m_source = frames;
    // A new list always starts from its first frame, so the index can't point past the new list.
    m_current = 0;
    prepareFrames();
}

void AnimatedImage::setTransparentColor(const QColor& colour)
{
    m_transparent = colour;
    prepareFrames();
}

void AnimatedImage::prepareFrames()
{
    m_frames.clear();
    for (const QImage& image : m_source)
        m_frames.append(m_transparent.isValid() ? withTransparentColor(image, m_transparent) : image);
    update();
}

void AnimatedImage::setActive(bool active)
{
    if (active)
        m_timer.start();
    else
        m_timer.stop();
}

QSize AnimatedImage::sizeHint() const
{
    return m_frames.isEmpty() ? QSize() : m_frames.first().size();
}

void AnimatedImage::nextFrame()
{
    // With zero or one frame the timer may keep running, but nothing repaints and frameChanged is
    // not emitted.
    if (m_frames.size() < 2)
        return;
    // Wraps around: with 3 frames, index 2 goes back to 0.
    m_current = (m_current + 1) % int(m_frames.size());
    update();
    emit frameChanged(m_current);
}

void AnimatedImage::paintEvent(QPaintEvent*)
{
    if (m_frames.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_frames.at(m_current));
}

void AnimatedImage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseDown(event);
}

} // namespace ui
