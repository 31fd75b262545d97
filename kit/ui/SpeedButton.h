#pragma once

#include <QToolButton>

namespace ui {

// A flat picture button, raised only under the mouse, that never takes the focus, so the
// control being edited keeps it while the button acts. Its picture has a greyed variant that
// shows while the button is disabled; the hint shows when the mouse rests on it.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    void setGlyph(const QPixmap& picture);
    // The picture with its greyed variant as an icon, for setIcon().
    static QIcon glyphIcon(const QPixmap& picture);
    // The picture as shown while disabled: grey, lighter than the picture's own tones.
    static QPixmap greyed(const QPixmap& picture);
};

} // namespace ui
