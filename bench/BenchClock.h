#pragma once

#include <QElapsedTimer>
#include <ctime>
#include <sys/resource.h>

// Wall time, this process's CPU time (the embedded engine's threads included) and the CPU time of
// the child processes it has waited for: on a machine shared with other work the CPU time tells
// more.
class BenchClock
{
public:
    BenchClock() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuMs();
        m_children = childrenCpuMs();
    }
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
    double cpuElapsedMs() const { return cpuMs() - m_cpu; }
    double childrenCpuElapsedMs() const { return childrenCpuMs() - m_children; }

    // The calling thread's CPU time alone, for work that the main thread does.
    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

private:
    static double cpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    static double childrenCpuMs()
    {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }

    QElapsedTimer m_wall;
    double m_cpu = 0;
    double m_children = 0;
};
