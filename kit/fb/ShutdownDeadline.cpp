/*
 * Ends the process with status 1 if a deadline set by start passes before cancel clears it. start
 * records the deadline in the shared Watch under its mutex and, on the first call only, launches
 * one detached watcher thread. Every change notifies the watcher so it works out its wait again.
 * The watcher ends the process through write and _exit, which skip the exit handlers that a stuck
 * shutdown would run.
 */
#include "ShutdownDeadline.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace fb {

namespace {

using Clock = std::chrono::steady_clock;

// Never destroyed: the watch must outlive the static destructors that run at exit.
struct Watch
{
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Clock::time_point> deadline;
    bool running = false;
};

Watch& watch()
{
    static Watch* const instance = new Watch;
    return *instance;
}

[[noreturn]] void endAtOnce()
{
    static const char message[] = "The shutdown did not finish in time; the process ends at once.\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

void watchDeadline()
{
    Watch& w = watch();
    std::unique_lock lock(w.mutex);
    for (;;) {
        // The state is checked again after every wake, so spurious wakeups and moved deadlines
        // lead only to a new wait.
        if (!w.deadline)
            w.changed.wait(lock);
        else if (Clock::now() >= *w.deadline)
            endAtOnce();
        else
            w.changed.wait_until(lock, *w.deadline);
    }
}

} // namespace

void ShutdownDeadline::start(std::chrono::milliseconds limit)
{
    Watch& w = watch();
    const std::lock_guard lock(w.mutex);
    w.deadline = Clock::now() + limit;
    if (!w.running) {
        // Started by a thread that blocks the termination signals, it inherits that mask.
        std::thread(watchDeadline).detach();
        w.running = true;
    }
    w.changed.notify_all();
}

void ShutdownDeadline::cancel()
{
    Watch& w = watch();
    const std::lock_guard lock(w.mutex);
    w.deadline.reset();
    w.changed.notify_all();
}

} // namespace fb
