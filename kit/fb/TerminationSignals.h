#pragma once

#include <QString>

namespace fb {

// SIGINT, SIGTERM and SIGHUP as data to read instead of interruptions.
//
// The client library installs handlers of its own for these signals that shut its engine down
// under the program's feet, and any handler that interrupts a system call leaves errno at EINTR,
// which makes the engine spin forever in its next lock-file check. So a process that uses the
// library calls block() as the first statement of main(), before Qt or the library can start a
// thread: the mask it sets is inherited by every thread started later, no handler ever runs, and
// the signals wait in a descriptor until the process takes them.
//
// How a process takes them:
// - with an event loop: a TerminationNotifier, whose received() starts the ordered shutdown;
// - without one (velmar-db, velmar-report): throwIfRequested() between steps of the work, whose
//   error unwinds through the usual clean-up (a half-made file is removed, transactions roll
//   back, the attachment detaches);
// - a helper that only waits: poll descriptor() and call takePending().
//
// A child process inherits the blocked mask across exec: a QProcess started from such a process
// must unblock the three signals in its child modifier (pthread_sigmask is async-signal-safe).
class TerminationSignals
{
public:
    // Idempotent. Throws fb::Error when the descriptor can't be made.
    static void block();
    // Readable while a signal is pending; -1 before block().
    static int descriptor();
    // Takes one pending signal without waiting: its number, or 0 when none is pending.
    static int takePending();
    // Whether a signal has been taken or is pending; stays true once it was.
    static bool requested();
    // Throws fb::Error naming the signal when requested(). The process is then expected to end:
    // ShutdownDeadline bounds the clean-up that the error unwinds through.
    static void throwIfRequested();
    // "SIGTERM" and so on.
    static QString name(int signalNumber);
};

} // namespace fb
