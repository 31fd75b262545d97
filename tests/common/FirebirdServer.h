#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// A Firebird server of a test's own: Debian's server binary run by hand with a private
// configuration (engine root, lock folder, security database) in a temporary folder, listening
// on a free port of 127.0.0.1 only. The SYSDBA password is set in the private security database
// with the engine's own tool. Stopped with kill -9 (it holds nothing but throwaway files); the
// destructor stops it and removes everything.
class FirebirdServer
{
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // The programs and files the server needs that are not installed (firebird3.0-server,
    // firebird3.0-utils).
    static QStringList missingTools();

    // The first start prepares the configuration and the security database; a later one starts
    // the server again on the same port and files. False with `error` set when it doesn't accept
    // connections within a few seconds.
    bool start(QString* error);
    // The server goes away at once, as when its machine fails.
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    int port() const { return m_port; }
    static QString user() { return QStringLiteral("SYSDBA"); }
    // Not the program's default, so that a client gets in only with ISC_PASSWORD.
    static QString password() { return QStringLiteral("server-secret-7"); }
    // A path for a database file in the server's own data folder.
    QString dataPath(const QString& fileName) const;
    // "host/port:path", the connection string of a database of this server.
    QString connectionString(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;
    // `base` with ISC_USER and ISC_PASSWORD of this server.
    QProcessEnvironment
    clientEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    // What the server logged, for failure messages.
    QString log() const;

private:
    bool prepare(QString* error);
    bool launch(QString* error);
    bool runIsql(const QStringList& arguments, const QByteArray& input, QString* error) const;
    QProcessEnvironment serverEnvironment() const;
    bool accepting() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_prepared = false;
};
