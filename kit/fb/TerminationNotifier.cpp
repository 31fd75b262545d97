/*
 * Turns the signal descriptor into a Qt signal: a read notifier calls takePending, which emits
 * received for each pending signal until none is left.
 */
#include "TerminationNotifier.h"

#include "TerminationSignals.h"

#include <QSocketNotifier>

namespace fb {

TerminationNotifier::TerminationNotifier(QObject* parent) : QObject(parent)
{
    const int fd = TerminationSignals::descriptor();
    if (fd < 0)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationNotifier::takePending);
}

void TerminationNotifier::takePending()
{
    while (const int signalNumber = TerminationSignals::takePending())
        emit received(signalNumber);
}

} // namespace fb
