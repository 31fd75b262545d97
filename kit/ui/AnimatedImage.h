#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace ui {

// A picture that shows its frames one after another, each for the same interval, drawn at its
// top-left corner without stretching. Pixels of the transparent colour let what lies beneath
// show through. It runs from setActive(true) until setActive(false), on a timer of its own.
class AnimatedImage : public QWidget
{
    Q_OBJECT
public:
    explicit AnimatedImage(QWidget* parent = nullptr);

    void setFrames(const QList<QImage>& frames);
    int frameCount() const { return int(m_frames.size()); }
    // The index of the frame shown now.
    int currentFrame() const { return m_current; }
    // A frame as drawn: the transparent colour's pixels have alpha 0.
    QImage frame(int index) const { return m_frames.value(index); }

    // Pixels of this colour are not drawn; an invalid colour draws every pixel.
    void setTransparentColor(const QColor& colour);
    QColor transparentColor() const { return m_transparent; }

    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    int interval() const { return m_timer.interval(); }

    void setActive(bool active);
    bool isActive() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

signals:
    void frameChanged(int frame);
    // Any mouse button pressed on the picture; the event is accepted.
    void mouseDown(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void nextFrame();
    void prepareFrames();

    QList<QImage> m_source;
    QList<QImage> m_frames;
    QColor m_transparent;
    QTimer m_timer;
    int m_current = 0;
};

} // namespace ui
