#pragma once

#include <chrono>

namespace fb {

// Bounds the end of a process. Once started, the process ends at once with status 1 if it is
// still alive when the time is up: the ordered shutdown detaches from the database, and should
// the engine ever hang there, the lock files it holds would block every other process on the
// machine. Committed data stay safe; the next attachment rolls back what was left unfinished.
class ShutdownDeadline
{
public:
    // What every Velmar process gives its end.
    static constexpr std::chrono::seconds Limit{10};

    // Starts the time, or starts it again from now.
    static void start(std::chrono::milliseconds limit = Limit);
    // For a process that goes on after the part that was bounded (a test running the program's
    // shutdown in-process).
    static void cancel();
};

} // namespace fb
