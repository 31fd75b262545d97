#pragma once
// The program itself, run as a real process beside a tool on the same database file.

#include "SqlProbe.h"

#include <QProcess>
#include <QProcessEnvironment>

#ifndef VELMAR_PROGRAM
#error "the suite's CMakeLists gives VELMAR_PROGRAM"
#endif

class RunningProgram
{
public:
    // Starts the program on DATA_Velmar.fdb in `folder`, headless. Its single-instance
    // registration goes to `tmpDir`, so that it stays with the suite.
    RunningProgram(const QString& folder, const QString& tmpDir)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("VELMAR_DATABASE"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), tmpDir);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VELMAR_PROGRAM), {});
    }
    ~RunningProgram() { stop(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Whether it runs and has `file` open: the engine lists its attachments with their process ids.
    bool attachedTo(const QString& file)
    {
        if (m_process.state() != QProcess::Running)
            return false;
        fb::ConnectionParams params;
        params.database = file;
        params.password = QStringLiteral("plumbline");
        return sqlprobe::value(
                   params, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SERVER_PID = ?"),
                   {m_process.processId()})
                   .toInt() > 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Never SIGTERM a Firebird process: the engine's detach could spin and hold the lock files.
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};
