#pragma once

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// The program as a process of its own (velmar_program_peer: the real start-up, windows and data
// module), driven as its user would drive it, for tests with two users or a server. The commands
// are those of tests/common/peer/PeerDriver.h. Every wait has a deadline; the destructor ends a
// program that still runs with kill -9.
class ProgramPeer
{
public:
    struct Reply
    {
        bool answered = false; // false: no answer within the deadline
        bool ok = false;
        QString text;
    };

    explicit ProgramPeer(const QString& program = QStringLiteral(VELMAR_PROGRAM_PEER));
    ~ProgramPeer();
    ProgramPeer(const ProgramPeer&) = delete;
    ProgramPeer& operator=(const ProgramPeer&) = delete;

    // Starts the program; `arguments` are its command line ("kqx" allows edit mode). True once
    // its main window shows. False when it ends or shows a box first (a failed start: see
    // nextBox()) or nothing shows within `timeoutMs`.
    bool start(const QProcessEnvironment& environment, const QString& workingDir,
               const QStringList& arguments = {QStringLiteral("kqx")}, int timeoutMs = 60000);
    QString caption() const { return m_caption; }

    // Sends a command without waiting; its id for reply().
    int send(const QStringList& command);
    Reply reply(int id, int timeoutMs = 20000);
    Reply run(const QStringList& command, int timeoutMs = 20000) { return reply(send(command), timeoutMs); }

    // The text of the next message box the program opened; empty when none opens in time.
    QString nextBox(int timeoutMs = 20000);
    // Closes the open box with its default button; its text, or empty when none was open.
    QString closeBox();

    // Closes the main window and waits for the end; the exit code, or -1 when it didn't end.
    int quit(int timeoutMs = 20000);
    int waitForExit(int timeoutMs = 20000);
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // What the program wrote on standard error, for failure messages.
    QString diagnostics();

private:
    // Reads what the program wrote; false when nothing came within `ms` and it has ended.
    bool pump(int ms);
    template <typename Done> bool waitFor(Done done, int timeoutMs);

    QString m_program;
    QProcess m_process;
    QByteArray m_pending;
    QHash<int, Reply> m_replies;
    QStringList m_boxes;
    QString m_caption;
    QString m_errors;
    int m_nextId = 1;
};
