/*
 * Wraps an attachment to a service manager. ServiceLocation::of splits a connection string into
 * the manager name and the database path on that host. attach builds a parameter block holding the
 * user name and password encoded as win1251, then opens the manager through the dispatcher. A
 * Service owns its handle: moving it leaves the source null, and both the destructor and move
 * assignment detach quietly, releasing the handle when detach fails. start and query pass raw
 * parameter blocks through unchanged.
 */
#include "Service.h"

#include "Api.h"
#include "Charset.h"

#include <QFile>
#include <utility>

namespace fb {

ServiceLocation ServiceLocation::of(const QString& connectionString)
{
    // "host:path" and "host/port:path"; a path that starts with '/' or a one-letter "drive"
    // stays local, as the client library reads it too.
    const qsizetype colon = connectionString.indexOf(u':');
    // colon > 1 keeps a drive letter such as "C:\db.fdb" local. For example,
    // "srv/3051:/data/a.fdb" gives manager "srv/3051:service_mgr" and database "/data/a.fdb".
    // "/data/a.fdb" gives "service_mgr" and the whole string as the database.
    if (colon > 1 && !connectionString.startsWith(u'/')) {
        return {connectionString.left(colon) + QStringLiteral(":service_mgr"),
                connectionString.mid(colon + 1)};
    }
    return {QStringLiteral("service_mgr"), connectionString};
}

bool ServiceLocation::isLocal() const
{
    return manager == QLatin1String("service_mgr");
}

Service::Service(Firebird::IService* handle) : m_handle(handle) {}

Service Service::attach(const QString& manager, const QString& user, const QString& password)
{
    const QByteArray name = QFile::encodeName(manager);
    return Service(detail::guarded([&] {
        detail::ThrowStatus st;
        detail::Disposer<Firebird::IXpbBuilder> spb{
            detail::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0)};
        spb.p->insertString(&st, isc_spb_user_name,
                            win1251::encode(user, QStringLiteral("the user name")).constData());
        spb.p->insertString(&st, isc_spb_password,
                            win1251::encode(password, QStringLiteral("the password")).constData());
        detail::Ref<Firebird::IProvider> provider(detail::master()->getDispatcher());
        return provider->attachServiceManager(&st, name.constData(), spb.p->getBufferLength(&st),
                                              spb.p->getBuffer(&st));
    }));
}

Service::Service(Service&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

Service& Service::operator=(Service&& other) noexcept
{
    if (this != &other) {
        if (m_handle) {
            detail::QuietStatus st;
            m_handle->detach(&st);
            // A failed detach leaves the handle owned here, so it is released to free it.
            if (st.failed())
                m_handle->release();
        }
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Service::~Service()
{
    if (!m_handle)
        return;
    detail::QuietStatus st;
    m_handle->detach(&st);
    if (st.failed())
        m_handle->release();
}

void Service::detach()
{
    if (!m_handle)
        return;
    detail::guarded([&] {
        detail::ThrowStatus st;
        m_handle->detach(&st);
    });
    m_handle = nullptr;
}

void Service::start(const QByteArray& spb)
{
    // After detach() or a move the handle is null, so this throws instead of calling through it.
    if (!m_handle)
        throw Error(QStringLiteral("The connection to the service manager is closed."));
    detail::guarded([&] {
        detail::ThrowStatus st;
        m_handle->start(&st, unsigned(spb.size()), reinterpret_cast<const unsigned char*>(spb.constData()));
    });
}

QByteArray Service::query(const QByteArray& send, const QByteArray& receive)
{
    if (!m_handle)
        throw Error(QStringLiteral("The connection to the service manager is closed."));
    // The engine takes the answer's size as 16 bits.
    QByteArray answer(65535, '\0');
    detail::guarded([&] {
        detail::ThrowStatus st;
        m_handle->query(&st, unsigned(send.size()), reinterpret_cast<const unsigned char*>(send.constData()),
                        unsigned(receive.size()), reinterpret_cast<const unsigned char*>(receive.constData()),
                        unsigned(answer.size()), reinterpret_cast<unsigned char*>(answer.data()));
    });
    // The whole 65535-byte buffer is returned, not cut down to what the engine wrote.
    return answer;
}

} // namespace fb
