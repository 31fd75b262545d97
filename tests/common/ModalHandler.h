#pragma once
// Answers the next modal window (a dialog or a message box) that a test opens by a click or a
// key, which runs the window's own event loop until it closes:
//
//     ModalHandler confirm([](QWidget* modal) {
//         auto* box = qobject_cast<QMessageBox*>(modal);
//         QVERIFY(box);
//         box->button(QMessageBox::Ok)->click();
//     });
//     QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier); // returns once the box is gone
//     QVERIFY2(confirm.done(), qPrintable(confirm.failure()));
//
// It never lets a test hang: a window that a failed check of the action left open, that the
// action didn't close, or that comes after the deadline is closed by the handler, and done()
// is false. A window opened later from the event loop is waited for with waitDone().

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalHandler
{
public:
    static constexpr int DefaultDeadlineMs = 5000;

    explicit ModalHandler(std::function<void(QWidget*)> action, int deadlineMs = DefaultDeadlineMs);
    ~ModalHandler();
    ModalHandler(const ModalHandler&) = delete;
    ModalHandler& operator=(const ModalHandler&) = delete;

    // The window came within the deadline, and the action closed it without a failed check.
    bool done() const { return m_state == State::Done; }
    // Waits until the window has been answered or the handler gave up.
    [[nodiscard]] bool waitDone();
    // Why done() is false.
    QString failure() const;

    // Closes a modal window whatever its close rules say.
    static void forceClose(QWidget* window);
    // The action for a message box that is read and answered with OK, such as the error box:
    // its text goes to `text`. A window of another kind fails the check.
    static std::function<void(QWidget*)> okOnMessageBox(QString* text);
    // An action that only looks at the window: it is closed after `look` whatever its close
    // rules say, unless `look` closed it already.
    static std::function<void(QWidget*)> closedAfter(std::function<void(QWidget*)> look);

private:
    enum class State
    {
        Waiting,
        Answering,
        Closing, // the action is over, the window still open
        Done,
        Failed
    };

    void poll();
    void answer(QWidget* modal);
    void fail(const QString& reason);

    std::function<void(QWidget*)> m_action;
    int m_deadlineMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QList<QPointer<QWidget>> m_before; // windows already up, none of them the one to answer
    QPointer<QWidget> m_window;
    State m_state = State::Waiting;
    QString m_failure;
};
