/*
 * Blocks SIGINT, SIGTERM and SIGHUP once for the calling thread and opens a non-blocking signalfd
 * for them. takePending reads one record from that descriptor and stores the signal's number in
 * g_taken. Because of that, requested stays true afterwards, and throwIfRequested names the last
 * signal taken. throwIfRequested starts the shutdown deadline before it throws, so the clean-up
 * that the error unwinds through is bounded in time.
 */
#include "TerminationSignals.h"

#include "Error.h"
#include "ShutdownDeadline.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/signalfd.h>
#include <unistd.h>

namespace fb {

namespace {

std::atomic<int> g_descriptor{-1};
std::atomic<int> g_taken{0};

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void TerminationSignals::block()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t set = terminationSet();
        // pthread_sigmask returns its error number rather than setting errno.
        if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0)
            throw Error(QStringLiteral("Can't block the termination signals: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(error))));
        const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
        if (fd < 0)
            throw Error(QStringLiteral("Can't open a descriptor for the termination signals: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
        g_descriptor = fd;
    });
}

int TerminationSignals::descriptor()
{
    return g_descriptor;
}

int TerminationSignals::takePending()
{
    const int fd = g_descriptor;
    if (fd < 0)
        return 0;
    signalfd_siginfo info{};
    ssize_t got;
    // A read interrupted by a signal is retried. Because the descriptor is non-blocking, a read
    // with nothing pending fails at once, and the function returns 0.
    do
        got = ::read(fd, &info, sizeof info);
    while (got < 0 && errno == EINTR);
    if (got != ssize_t(sizeof info))
        return 0;
    const int signalNumber = int(info.ssi_signo);
    g_taken = signalNumber;
    return signalNumber;
}

bool TerminationSignals::requested()
{
    return g_taken != 0 || takePending() != 0;
}

void TerminationSignals::throwIfRequested()
{
    if (!requested())
        return;
    ShutdownDeadline::start();
    throw Error(QStringLiteral("Stopped by %1.").arg(name(g_taken)));
}

QString TerminationSignals::name(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

} // namespace fb
