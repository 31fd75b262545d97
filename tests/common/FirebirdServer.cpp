/*
 * Runs a throwaway Firebird server for one test. start checks that the needed programs and files
 * exist; on the first call prepare builds a private root in the temporary folder: a configuration,
 * copies of the engine's files, and a security database made with isql. launch then starts the
 * server binary and polls its port until it accepts connections. serverEnvironment is shared by
 * the server and every isql run, so both use the same root, lock and temp folders. m_prepared
 * makes later starts reuse the same port and files, and kill, also called by the destructor, stops
 * the process.
 */
#include "FirebirdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

const QString ServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString Isql = QStringLiteral("/usr/bin/isql-fb");
const QString SecurityScript = QStringLiteral("/usr/share/firebird/3.0/security.sql");
// The first of these roots that holds the character set library is the one copied from; when
// neither does, missingTools reports the first.
const QStringList EngineRoots = {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
                                 QStringLiteral("/usr/lib/firebird/3.0")};

QString engineRoot()
{
    for (const QString& root : EngineRoots)
        if (QFileInfo::exists(root + QStringLiteral("/intl/libfbintl.so")))
            return root;
    return {};
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer()
{
    kill();
}

QStringList FirebirdServer::missingTools()
{
    QStringList missing;
    for (const QString& file : {ServerProgram, Isql, SecurityScript})
        if (!QFileInfo::exists(file))
            missing << file;
    if (engineRoot().isEmpty())
        missing << EngineRoots.first();
    return missing;
}

// For example dataPath("a.fdb") gives "<temporary folder>/data/a.fdb", inside the folder that
// prepare creates.
QString FirebirdServer::dataPath(const QString& fileName) const
{
    return m_dir.filePath(QStringLiteral("data/") + fileName);
}

QString FirebirdServer::connectionString(const QString& path, const QString& host) const
{
    return QStringLiteral("%1/%2:%3").arg(host).arg(m_port).arg(path);
}

QProcessEnvironment FirebirdServer::clientEnvironment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("ISC_USER"), user());
    base.insert(QStringLiteral("ISC_PASSWORD"), password());
    return base;
}

QString FirebirdServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("root/firebird.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// FIREBIRD points the engine at the private root holding firebird.conf. The credential variables
// are removed so values from the test's own environment don't reach the server or isql.
QProcessEnvironment FirebirdServer::serverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), m_dir.filePath(QStringLiteral("root")));
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    environment.insert(QStringLiteral("FIREBIRD_TMP"), m_dir.filePath(QStringLiteral("tmp")));
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    return environment;
}

// The input goes to isql's standard input. Closing the write channel ends that input so isql can
// finish. A run counts as failed on a timeout of 60 seconds, an abnormal exit, a nonzero code, or
// any SQLSTATE text in its combined output, even with exit code 0.
bool FirebirdServer::runIsql(const QStringList& arguments, const QByteArray& input, QString* error) const
{
    QProcess isql;
    isql.setProcessEnvironment(serverEnvironment());
    isql.start(Isql, QStringList{QStringLiteral("-q")} + arguments);
    isql.write(input);
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(60000);
    const QString output = QString::fromLocal8Bit(isql.readAllStandardError() + isql.readAllStandardOutput());
    if (finished && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0 &&
        !output.contains(QStringLiteral("SQLSTATE")))
        return true;
    if (!finished)
        isql.kill();
    *error = QStringLiteral("isql-fb %1 failed: %2").arg(arguments.join(QLatin1Char(' ')), output);
    return false;
}

bool FirebirdServer::prepare(QString* error)
{
    const QString system = engineRoot();
    const QDir dir(m_dir.path());
    const QString root = dir.filePath(QStringLiteral("root"));
    for (const char* sub : {"root/intl", "lock", "tmp", "data"})
        dir.mkpath(QString::fromLatin1(sub));
    // The port is chosen before the configuration is written, because RemoteServicePort takes it.
    // Since prepare runs only once, later starts keep this port.
    m_port = freePort();
    const QString security = root + QStringLiteral("/security3.fdb");
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly)) {
        *error = conf.errorString();
        return false;
    }
    conf.write(QStringLiteral("ServerMode = Super\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "RemoteServicePort = %1\n"
                              "SecurityDatabase = %2\n"
                              "AuthServer = Srp\n"
                              "UserManager = Srp\n"
                              "UdfAccess = None\n")
                   .arg(m_port)
                   .arg(security)
                   .toLocal8Bit());
    // Closed so the configuration is complete on disk before the isql runs below use this root.
    conf.close();
    // The engine loads its character sets only from inside its root.
    const bool copied =
        QFile::copy(system + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg")) &&
        QFile::copy(system + QStringLiteral("/plugins.conf"), root + QStringLiteral("/plugins.conf")) &&
        QFile::copy(system + QStringLiteral("/intl/libfbintl.so"),
                    root + QStringLiteral("/intl/libfbintl.so")) &&
        QFile::copy(system + QStringLiteral("/intl/fbintl.conf"),
                    root + QStringLiteral("/intl/fbintl.conf")) &&
        QFile::link(system + QStringLiteral("/plugins"), root + QStringLiteral("/plugins"));
    if (!copied) {
        *error = QStringLiteral("Can't copy the engine's files from %1").arg(system);
        return false;
    }
    // The security database as Debian's package makes it, with our own SYSDBA password.
    const QString quoted = QStringLiteral("'%1'").arg(security);
    // Three steps in order: create an empty security database, fill it with the installed security
    // script, then set SYSDBA's password. The && chain stops at the first failing step, which has
    // already set `error`.
    return runIsql({}, QStringLiteral("CREATE DATABASE %1;\n").arg(quoted).toLocal8Bit(), error) &&
           runIsql({QStringLiteral("-user"), user(), QStringLiteral("-i"), SecurityScript, security}, {},
                   error) &&
           runIsql({QStringLiteral("-user"), user(), security},
                   QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2';\nCOMMIT;\n")
                       .arg(user(), password())
                       .toLocal8Bit(),
                   error);
}

bool FirebirdServer::accepting() const
{
    // A single connection attempt to the server's port, given 200 ms.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
    return socket.waitForConnected(200);
}

bool FirebirdServer::launch(QString* error)
{
    m_process.setProcessEnvironment(serverEnvironment());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(ServerProgram, {});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("%1 doesn't start: %2").arg(ServerProgram, m_process.errorString());
        return false;
    }
    // Polls for up to 20 seconds. waitForFinished(50) serves as the pause between attempts and
    // also ends the loop early when the server exits.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (accepting())
            return true;
        m_process.waitForFinished(50);
    }
    *error = QStringLiteral("The server doesn't accept connections on port %1: %2 %3")
                 .arg(m_port)
                 .arg(QString::fromLocal8Bit(m_process.readAll()), log());
    // The failure message already holds the server's output and log, so the process can be killed
    // now.
    kill();
    return false;
}

bool FirebirdServer::start(QString* error)
{
    if (isRunning())
        return true;
    // The installed files are checked only before the first preparation; later starts skip
    // straight to launch.
    if (!m_prepared) {
        const QStringList missing = missingTools();
        if (!missing.isEmpty()) {
            *error = QStringLiteral("Not installed: ") + missing.join(QLatin1Char(' '));
            return false;
        }
        if (!m_dir.isValid() || !prepare(error))
            return false;
        m_prepared = true;
    }
    return launch(error);
}

void FirebirdServer::kill()
{
    // Does nothing when no process runs. QProcess::kill sends SIGKILL on Unix, and the wait of up
    // to 10 seconds reaps the process.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}
