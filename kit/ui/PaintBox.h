#pragma once

#include <QMouseEvent>
#include <QWidget>

class QPainter;

namespace ui {

// An area that its window paints: paint() asks for the whole picture each time the area needs
// drawing. The mouse is reported as pressed (any button) and as a click of the left button,
// which is a press and a release of it over the area.
class PaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

signals:
    void paint(QPainter& painter);
    // The event is accepted.
    void mouseDown(QMouseEvent* event);
    // At the release, in the area's coordinates.
    void clicked(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_leftPressed = false;
};

} // namespace ui
