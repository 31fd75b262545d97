#pragma once

#include <QObject>

class QSocketNotifier;

namespace fb {

// Reports the termination signals that TerminationSignals::block() holds back, in the event loop
// of the thread that makes it. Does nothing in a process that didn't block them.
class TerminationNotifier : public QObject
{
    Q_OBJECT

public:
    explicit TerminationNotifier(QObject* parent = nullptr);

signals:
    void received(int signalNumber);

private:
    void takePending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace fb
