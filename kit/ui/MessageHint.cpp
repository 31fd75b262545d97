/*
 * Shows a plain-text, tooltip-style label, and watches every event of the application to hide it
 * on the next press, key or deactivation. It keeps three pieces of state: the time stamp of the
 * last press, whether a button is down, and the stamp of the press during which the hint appeared.
 * A press with that same stamp is the same click passing to parent widgets, so it leaves the hint
 * shown. The label is made on first use and deleted with this object.
 */
#include "MessageHint.h"

#include "ProgramFonts.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>

namespace ui {

namespace {

constexpr int FontPixelSize = 11; // 8 points
constexpr int Margin = 2;

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::NonClientAreaMouseButtonPress || type == QEvent::NonClientAreaMouseButtonDblClick;
}

} // namespace

MessageHint::MessageHint(QObject* parent) : QObject(parent)
{
    // Watching from the start: the press that shows a hint has passed by then.
    qApp->installEventFilter(this);
}

MessageHint::~MessageHint()
{
    qApp->removeEventFilter(this);
    delete m_window.data();
}

QLabel* MessageHint::window()
{
    if (!m_window) {
        // When the parent is not a widget, the cast gives nullptr and the label is a window of its
        // own.
        m_window = new QLabel(qobject_cast<QWidget*>(parent()), Qt::ToolTip | Qt::FramelessWindowHint);
        // Example: an object named "status" gives a window named "statusWindow".
        m_window->setObjectName(objectName().isEmpty() ? QStringLiteral("MessageHintWindow")
                                                       : objectName() + QStringLiteral("Window"));
        m_window->setTextFormat(Qt::PlainText);
        m_window->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_window->setMargin(Margin);
        QFont font(ProgramFonts::msSansSerifFamily());
        font.setPixelSize(FontPixelSize);
        m_window->setFont(font);
        QPalette palette = m_window->palette();
        // A filled label paints its Window and WindowText roles, so the tooltip colours are copied
        // into them.
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
    }
    return m_window;
}

void MessageHint::showMessage(const QString& text, QPoint screenPosition)
{
    hideMessage();
    m_message = text;
    // When the hint is shown while a button is held, that press is remembered so its copies don't
    // hide it. When no button is held, the next press hides it.
    m_showingPress = m_buttonDown ? m_lastPress : std::nullopt;
    QLabel* label = window();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Example: "a\r\nb\rc" becomes three lines joined by line feeds.
    label->setText(text.split(lineBreak).join(QLatin1Char('\n')));
    // The label is sized to its text before it is placed and shown.
    label->adjustSize();
    label->move(screenPosition);
    label->show();
    label->raise();
}

void MessageHint::hideMessage()
{
    if (m_window)
        m_window->hide();
    m_showingPress.reset();
}

bool MessageHint::isShowing() const
{
    return m_window && m_window->isVisible();
}

bool MessageHint::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (isPress(type)) {
        const quint64 stamp = static_cast<QInputEvent*>(event)->timestamp();
        // A press goes on to the parents of its receiver as copies with the same time stamp.
        if (isShowing() && m_showingPress != stamp)
            hideMessage();
        // The stamp is stored after the test, so the test compares against the press that showed
        // the hint, not the current one.
        m_lastPress = stamp;
        m_buttonDown = true;
    } else if (type == QEvent::MouseButtonRelease || type == QEvent::NonClientAreaMouseButtonRelease) {
        // Releasing one button while another is still held keeps the button counted as down.
        m_buttonDown = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        if (!m_buttonDown)
            m_showingPress.reset();
    } else if (type == QEvent::KeyPress || type == QEvent::ApplicationDeactivate) {
        hideMessage();
    } else if (type == QEvent::ApplicationStateChange && watched == qApp &&
               static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                   Qt::ApplicationActive) {
        hideMessage();
    }
    // Events are only watched, never consumed.
    return QObject::eventFilter(watched, event);
}

} // namespace ui
