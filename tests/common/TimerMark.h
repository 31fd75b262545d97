#pragma once
// A point in time as a precise timer marks it, for tests of timer rules. Precise timers end in
// the order of their ends, however late the event loop gets to them, so a mark set before a
// move tells by order, not by the clock, whether a wait that the move started ended before it:
//
//     const TimerMark twiceTheWait(600);
//     master->next();                     // starts a 300 ms wait
//     QTRY_VERIFY(twiceTheWait.isReached());
//     QCOMPARE(detailReads, 1);           // the wait ended first

#include <QTimer>
#include <functional>

class TimerMark
{
public:
    explicit TimerMark(int ms, std::function<void()> onReached = {}) : m_onReached(std::move(onReached))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_reached = true;
            if (m_onReached)
                m_onReached();
        });
        m_timer.start(ms);
    }
    TimerMark(const TimerMark&) = delete;
    TimerMark& operator=(const TimerMark&) = delete;

    bool isReached() const { return m_reached; }

private:
    std::function<void()> m_onReached;
    QTimer m_timer;
    bool m_reached = false;
};
