#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

class QLabel;
class QWidget;

namespace ui {

// Shows a text in a small hint window at a point of the screen, until the next key press or
// mouse click anywhere in the application, or until the application loses activation. The press
// during which the hint was shown doesn't hide it. Lines of the text are separated by a carriage
// return, a line feed or both. Font MS Sans Serif (ProgramFonts), 8 points, in the system's
// info-text colour on its info background.
class MessageHint : public QObject
{
    Q_OBJECT
public:
    // The hint window belongs to `parent`, a widget, when one is given.
    explicit MessageHint(QObject* parent = nullptr);
    ~MessageHint() override;

    // Removes a hint still shown, then shows `text` with its top-left corner at `screenPosition`.
    void showMessage(const QString& text, QPoint screenPosition);
    void hideMessage();
    bool isShowing() const;
    // The text shown, lines as given.
    QString message() const { return m_message; }
    // The hint window (made on first use).
    QLabel* window();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLabel> m_window;
    QString m_message;
    std::optional<quint64> m_lastPress; // timestamp of the last press of a mouse button
    bool m_buttonDown = false;
    std::optional<quint64> m_showingPress; // the press during which the hint was shown
};

} // namespace ui
