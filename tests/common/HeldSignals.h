#pragma once
// Whether a process or its threads hold SIGINT, SIGTERM and SIGHUP back, read from /proc. A
// signal sent to a Velmar process once its main thread holds them waits for the process to take
// it; one sent earlier ends it by the signal's default action.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>
#include <csignal>

namespace heldsignals {

// The SigBlk bits of the three signals.
constexpr quint64 All =
    (quint64(1) << (SIGHUP - 1)) | (quint64(1) << (SIGINT - 1)) | (quint64(1) << (SIGTERM - 1));

// Which of the three signals a thread blocks, from the text of its /proc status.
inline quint64 held(const QByteArray& status)
{
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith("SigBlk:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & All;
    return 0;
}

// Waits until the main thread of a running process holds all three back.
inline bool waitUntilHeld(const QProcess& process, int milliseconds)
{
    const QString path = QStringLiteral("/proc/%1/status").arg(process.processId());
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        QFile status(path);
        if (status.open(QIODevice::ReadOnly) && held(status.readAll()) == All)
            return true;
        QTest::qWait(5);
    }
    return false;
}

} // namespace heldsignals
