#include "ModalHandler.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <exception>

namespace {

// How long a window may take to close after the action, for actions that close it from the
// event loop.
constexpr int ClosingGraceMs = 2000;
constexpr int PollMs = 20;

} // namespace

ModalHandler::ModalHandler(std::function<void(QWidget*)> action, int deadlineMs)
    : m_action(std::move(action)), m_deadlineMs(deadlineMs)
{
    // A window below the one to answer becomes the active modal window again once a window
    // before it has closed: a handler set up for the next of several windows must pass it by.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            m_before.append(window);
    m_timer.setInterval(PollMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_clock.start();
    m_timer.start();
}

ModalHandler::~ModalHandler()
{
    m_timer.stop();
    // A window still up when the test moves on would block the rest of the suite.
    if (m_window && m_window->isVisible())
        forceClose(m_window);
}

bool ModalHandler::waitDone()
{
    static_cast<void>(QTest::qWaitFor([this] { return m_state == State::Done || m_state == State::Failed; },
                                      m_deadlineMs + ClosingGraceMs + 1000));
    return done();
}

QString ModalHandler::failure() const
{
    switch (m_state) {
    case State::Waiting:
        return QStringLiteral("no modal window has come yet");
    case State::Answering:
    case State::Closing:
        return QStringLiteral("the modal window is still being answered");
    case State::Done:
        return {};
    case State::Failed:
        break;
    }
    return m_failure;
}

void ModalHandler::forceClose(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    if (window->isVisible())
        window->close();
    // Hiding a dialog ends its modal loop whatever its close check says.
    if (window->isVisible())
        window->hide();
}

std::function<void(QWidget*)> ModalHandler::okOnMessageBox(QString* text)
{
    return [text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
    };
}

std::function<void(QWidget*)> ModalHandler::closedAfter(std::function<void(QWidget*)> look)
{
    return [look = std::move(look)](QWidget* modal) {
        QPointer<QWidget> window = modal;
        look(modal);
        if (window && window->isVisible())
            forceClose(window);
    };
}

void ModalHandler::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    const bool newWindow = modal && !m_before.contains(modal) && modal != m_window && modal->isVisible();
    switch (m_state) {
    case State::Waiting:
        if (newWindow)
            answer(modal);
        else if (m_clock.elapsed() > m_deadlineMs)
            fail(QStringLiteral("no modal window came within %1 ms").arg(m_deadlineMs));
        return;
    case State::Closing:
        if (!m_window || !m_window->isVisible()) {
            m_state = State::Done;
            m_timer.stop();
        } else if (m_clock.elapsed() > ClosingGraceMs) {
            forceClose(m_window);
            fail(QStringLiteral("the action left the modal window \"%1\" open").arg(m_window->windowTitle()));
        }
        return;
    case State::Failed:
        // Given up on: a window that comes now would wait for ever.
        if (newWindow) {
            m_window = modal;
            forceClose(modal);
            m_failure += QStringLiteral("; the window came later and was closed");
        }
        return;
    case State::Answering:
    case State::Done:
        return;
    }
}

void ModalHandler::answer(QWidget* modal)
{
    m_state = State::Answering;
    m_window = modal;
    // The action may run a modal loop of its own, in which this timer would fire again.
    m_timer.stop();
    // Answered as a user answers it: once it is the active window, with the focus in it.
    // (QTest::qWaitForWindowActive takes a dialog for active while its parent window is.)
    static_cast<void>(QTest::qWaitFor([this] { return !m_window || m_window->isActiveWindow(); }, 3000));
    if (!m_window) {
        fail(QStringLiteral("the modal window went before it was answered"));
        return;
    }
    const bool failedBefore = QTest::currentTestFailed();
    try {
        m_action(modal);
    } catch (const std::exception& error) {
        if (m_window)
            forceClose(m_window);
        fail(QStringLiteral("the action threw: ") + QString::fromLocal8Bit(error.what()));
        return;
    }
    if (!failedBefore && QTest::currentTestFailed()) {
        if (m_window && m_window->isVisible())
            forceClose(m_window);
        fail(QStringLiteral("a check failed while the modal window was answered"));
        return;
    }
    if (!m_window || !m_window->isVisible()) {
        m_state = State::Done;
        return;
    }
    m_state = State::Closing;
    m_clock.restart();
    m_timer.start();
}

void ModalHandler::fail(const QString& reason)
{
    m_state = State::Failed;
    m_failure = reason;
    // Keeps watching for a window that comes too late.
    if (!m_timer.isActive())
        m_timer.start();
}
