#pragma once
// Drives a modal window from a test: set the watch up, then run what opens the window (which
// blocks in the window's own loop). The watch runs `handle` on the window as soon as it shows;
// the handler closes it. If no such window shows within the deadline, the watch closes
// whatever modal window is up, so the test goes on, and `seen()` tells the test to fail.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

template <class Window> class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(Window*)> handle, int deadlineMs = 10000)
        : m_handle(std::move(handle)), m_deadlineMs(deadlineMs), m_timer(std::make_unique<QTimer>()),
          m_before(QApplication::activeModalWidget())
    {
        m_clock.start();
        m_timer->setInterval(10);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { poll(); });
        m_timer->start();
    }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    bool seen() const { return m_seen; }
    bool timedOut() const { return m_timedOut; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<Window*>(modal);
        if (window && modal != m_before && window->isVisible()) {
            m_timer->stop();
            m_seen = true;
            m_handle(window);
            return;
        }
        if (m_clock.elapsed() < m_deadlineMs)
            return;
        m_timer->stop();
        m_timedOut = true;
        if (modal && modal != m_before) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    std::function<void(Window*)> m_handle;
    int m_deadlineMs;
    std::unique_ptr<QTimer> m_timer;
    QPointer<QWidget> m_before;
    QElapsedTimer m_clock;
    bool m_seen = false;
    bool m_timedOut = false;
};
