#pragma once
// A private copy of the demo collection ("DATA_Velmar.fdb" made by velmar-db --demo) in a fresh
// temporary folder. The original is made once per ctest run by the common_demo_database test;
// a suite run on its own makes it with velmar-db when it is missing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fb/Attachment.h>
#include <fb/Error.h>

#if !defined(VELMAR_TEST_DEMO_DATABASE) || !defined(VELMAR_DB_TOOL)
#error "velmar_add_test(... DEMO) defines VELMAR_TEST_DEMO_DATABASE and VELMAR_DB_TOOL"
#endif

class DemoDatabase
{
public:
    DemoDatabase()
    {
        if (!m_dir.isValid())
            throw fb::Error(QStringLiteral("No temporary folder"));
        m_params.database = m_dir.filePath(QStringLiteral("DATA_Velmar.fdb"));
        m_params.password = QStringLiteral("plumbline");
        const QString original = originalFile();
        if (!QFile::copy(original, m_params.database))
            throw fb::Error(QStringLiteral("Can't copy the demo database %1").arg(original));
        QFile::setPermissions(m_params.database, QFile::ReadOwner | QFile::WriteOwner);
    }

    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;

    QString path() const { return m_params.database; }
    QString dirPath() const { return m_dir.path(); }
    const fb::ConnectionParams& params() const { return m_params; }
    fb::Attachment attach() const { return fb::Attachment::attach(m_params); }

    // The demo database that the copies are made from, made first when it is missing.
    static QString originalFile()
    {
        const QString file = QStringLiteral(VELMAR_TEST_DEMO_DATABASE);
        if (QFile::exists(file))
            return file;
        QDir().mkpath(QFileInfo(file).path());
        // Suites started together by hand make it once.
        QLockFile lock(file + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.lock())
            throw fb::Error(QStringLiteral("Can't lock %1").arg(lock.fileName()));
        if (QFile::exists(file))
            return file;
        const QString part = file + QStringLiteral(".part");
        QFile::remove(part);
        QProcess tool;
        tool.start(QStringLiteral(VELMAR_DB_TOOL),
                   {QStringLiteral("create"), part, QStringLiteral("--demo")});
        if (!tool.waitForFinished(300000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0)
            throw fb::Error(QStringLiteral("velmar-db failed: ") +
                            QString::fromLocal8Bit(tool.readAllStandardError()));
        if (!QFile::rename(part, file))
            throw fb::Error(QStringLiteral("Can't move the demo database into place"));
        return file;
    }

private:
    QTemporaryDir m_dir;
    fb::ConnectionParams m_params;
};
