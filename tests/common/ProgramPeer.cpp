/*
 * Runs the program as a child process and talks to it through its standard streams. send() writes
 * one numbered, tab-separated command line. pump() reads the output: lines starting with "!" set
 * the caption or queue a box, and other lines are stored as replies under their id. Every wait
 * goes through waitFor(), which pumps in 50 ms steps until its condition holds, the deadline
 * passes or the program has ended with nothing more to read.
 */
#include "ProgramPeer.h"

#include <QDeadlineTimer>

ProgramPeer::ProgramPeer(const QString& program) : m_program(program) {}

ProgramPeer::~ProgramPeer()
{
    kill();
}

template <typename Done> bool ProgramPeer::waitFor(Done done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // The condition is checked once more after the loop stops, so a reply that arrived in the
        // last pump still counts.
        if (deadline.hasExpired() || !pump(50))
            return done();
    }
    return true;
}

bool ProgramPeer::start(const QProcessEnvironment& environment, const QString& workingDir,
                        const QStringList& arguments, int timeoutMs)
{
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(workingDir);
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // Waits for the caption or a box, but succeeds only with the caption; a box that came first
    // stays queued for nextBox().
    return waitFor([this] { return !m_caption.isEmpty() || !m_boxes.isEmpty(); }, timeoutMs) &&
           !m_caption.isEmpty();
}

bool ProgramPeer::pump(int ms)
{
    const bool running = m_process.state() != QProcess::NotRunning;
    if (running)
        m_process.waitForReadyRead(ms);
    m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    const QByteArray data = m_process.readAllStandardOutput();
    m_pending += data;
    qsizetype end;
    // A line still missing its newline stays in m_pending until the rest arrives. For example,
    // "3\tok\ta\tb" becomes reply 3 with ok true and text "a\tb".
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line =
            QString::fromUtf8(m_pending.left(end)).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        m_pending.remove(0, end + 1);
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == u"!") {
            if (fields.value(1) == u"ready")
                m_caption = fields.value(2);
            else if (fields.value(1) == u"box")
                m_boxes << fields.value(2);
        } else if (fields.size() >= 2) {
            // A second reply with the same id replaces the first.
            m_replies.insert(fields.at(0).toInt(),
                             {true, fields.at(1) == u"ok", fields.mid(2).join(QLatin1Char('\t'))});
        }
    }
    // False only once the program has ended and this read brought nothing, which ends waitFor()
    // early.
    return running || !data.isEmpty();
}

int ProgramPeer::send(const QStringList& command)
{
    const int id = m_nextId++;
    m_process.write(
        (QString::number(id) + QLatin1Char('\t') + command.join(QLatin1Char('\t')) + QLatin1Char('\n'))
            .toUtf8());
    m_process.waitForBytesWritten(5000);
    return id;
}

ProgramPeer::Reply ProgramPeer::reply(int id, int timeoutMs)
{
    waitFor([this, id] { return m_replies.contains(id); }, timeoutMs);
    // take() removes the reply; on a timeout this returns a default Reply with answered false.
    return m_replies.take(id);
}

QString ProgramPeer::nextBox(int timeoutMs)
{
    waitFor([this] { return !m_boxes.isEmpty(); }, timeoutMs);
    return m_boxes.isEmpty() ? QString() : m_boxes.takeFirst();
}

QString ProgramPeer::closeBox()
{
    const Reply closed = run({QStringLiteral("closebox")});
    return closed.ok ? closed.text : QString();
}

int ProgramPeer::quit(int timeoutMs)
{
    send({QStringLiteral("quit")});
    return waitForExit(timeoutMs);
}

int ProgramPeer::waitForExit(int timeoutMs)
{
    waitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    // A crash counts as not ended, just like a program still running.
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

void ProgramPeer::kill()
{
    // kill -9 only: a program ended by SIGTERM may hang in the engine's detach.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString ProgramPeer::diagnostics()
{
    pump(0);
    return m_errors;
}
