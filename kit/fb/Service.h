#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace Firebird {
class IService;
}

namespace fb {

// Where a database lives as the service manager sees it: the manager to attach to and the
// database's path on that manager's machine.
struct ServiceLocation
{
    QString manager;  // "service_mgr" for the local engine, "host[/port]:service_mgr" for a server
    QString database; // the path as the engine that runs the service opens it

    // Splits a connection string ("file", "host:/path", "host/port:/path") into its parts.
    static ServiceLocation of(const QString& connectionString);
    bool isLocal() const;
};

// One attachment to a service manager. Move-only; the destructor detaches and swallows that
// detach's error.
class Service
{
public:
    static Service attach(const QString& manager, const QString& user, const QString& password);

    Service(Service&&) noexcept;
    Service& operator=(Service&&) noexcept;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    ~Service();

    // Starts an action; `spb` is a service start parameter block (action tag and its items).
    void start(const QByteArray& spb);
    // One round of the service's query protocol: sends `send` (items to pass to the service,
    // may be empty), asks for the `receive` items and returns the raw answer.
    QByteArray query(const QByteArray& send, const QByteArray& receive);
    void detach();

private:
    explicit Service(Firebird::IService* handle);
    Firebird::IService* m_handle = nullptr;
};

} // namespace fb
