/*
 * Opens connections to a Firebird database through the client library's dispatcher. Each open
 * handle is wrapped in an Attachment::Shared that also lists the connection's live transactions.
 * attach() and create() build a database parameter block from ConnectionParams and open the
 * database; attach also asks the engine whether the database is in read-only mode. Every way of
 * closing (detach, quiet detach, drop) first abandons the live transactions, newest first. Move
 * assignment and the destructor close the connection without throwing.
 */
#include "Attachment.h"

#include "Api.h"
#include "AttachmentShared.h"
#include "Charset.h"
#include "DatabaseFile.h"
#include "ReadOnlyCopy.h"
#include "TransactionImpl.h"

#include <QFile>
#include <algorithm>

namespace fb {

namespace {

QByteArray databaseName(const QString& database)
{
    // An empty name is refused before any call into the library; the path is encoded with the
    // local file-name encoding.
    if (database.isEmpty())
        throw Error(QStringLiteral("No database name was given."));
    return QFile::encodeName(database);
}

// Database parameter block for attach (create adds the page size and the default character set).
detail::Disposer<Firebird::IXpbBuilder> parameterBlock(const ConnectionParams& p, bool create)
{
    // dpb holds the builder before the first insert, so if an insert throws inside guarded(), its
    // destructor disposes the builder.
    detail::Disposer<Firebird::IXpbBuilder> dpb{nullptr};
    detail::guarded([&] {
        detail::ThrowStatus st;
        dpb.p = detail::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        // User and password go to the engine as WIN1251 bytes; the second argument names the value
        // in any error that encode reports.
        dpb.p->insertString(&st, isc_dpb_user_name,
                            win1251::encode(p.user, QStringLiteral("the user name")).constData());
        dpb.p->insertString(&st, isc_dpb_password,
                            win1251::encode(p.password, QStringLiteral("the password")).constData());
        // An empty charset sends no connection character set, while create still gives the new
        // database WIN1251 as its own character set.
        if (!p.charset.isEmpty())
            dpb.p->insertString(&st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
        dpb.p->insertInt(&st, isc_dpb_sql_dialect, p.dialect);
        // makeReadOnly applies to attach only; a database being created is never switched to
        // read-only here.
        if (!create && p.makeReadOnly)
            dpb.p->insertInt(&st, isc_dpb_set_db_readonly, 1);
        if (p.pageBuffers > 0)
            dpb.p->insertInt(&st, isc_dpb_num_buffers, p.pageBuffers);
        if (create) {
            dpb.p->insertInt(&st, isc_dpb_page_size, 8192);
            dpb.p->insertInt(&st, isc_dpb_force_write, p.forcedWrites ? 1 : 0);
            dpb.p->insertString(
                &st, isc_dpb_set_db_charset,
                (p.charset.isEmpty() ? QStringLiteral("WIN1251") : p.charset).toLatin1().constData());
        }
    });
    return dpb;
}

Firebird::IAttachment* open(const ConnectionParams& params, bool create)
{
    const QByteArray name = databaseName(params.database);
    auto dpb = parameterBlock(params, create);
    return detail::guarded([&] {
        detail::ThrowStatus st;
        detail::Ref<Firebird::IProvider> provider(detail::master()->getDispatcher());
        // dpb lives until open returns, so the buffer pointer stays valid during the call.
        const unsigned length = dpb.p->getBufferLength(&st);
        const unsigned char* buffer = dpb.p->getBuffer(&st);
        return create ? provider->createDatabase(&st, name.constData(), length, buffer)
                      : provider->attachDatabase(&st, name.constData(), length, buffer);
    });
}

// The database's own read-only mode, as the engine reports it for a local file and a server's.
bool readOnlyMode(Firebird::IAttachment* attachment)
{
    const unsigned char items[] = {isc_info_db_read_only, isc_info_end};
    unsigned char buffer[16] = {};
    detail::guarded([&] {
        detail::ThrowStatus st;
        attachment->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
    });
    // The reply is the item code, a two-byte little-endian length and the value; any other first
    // byte counts as not read-only.
    if (buffer[0] != isc_info_db_read_only)
        return false;
    // A little-endian number of `length` bytes follows the item and its length.
    const int length = buffer[1] | (buffer[2] << 8);
    bool set = false;
    // Any nonzero byte among at most four value bytes means read-only: length 1 with value byte 1
    // gives true.
    for (int i = 0; i < length && i < 4; ++i)
        set = set || buffer[3 + i] != 0;
    return set;
}

std::shared_ptr<Attachment::Shared> openShared(const ConnectionParams& params, bool create)
{
    auto shared = std::make_shared<Attachment::Shared>(params, open(params, create));
    // Only an attach asks the engine; a newly created database is recorded as writable.
    shared->readOnly = !create && readOnlyMode(shared->handle);
    return shared;
}

} // namespace

void applyLoginEnvironment(ConnectionParams& params)
{
    const QString user = qEnvironmentVariable("ISC_USER");
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    if (!user.isEmpty())
        params.user = user;
    if (!password.isEmpty())
        params.password = password;
}

// Shared

Attachment::Shared::~Shared()
{
    detachQuietly();
}

void Attachment::Shared::addLive(Transaction::Impl* t)
{
    liveTransactions.push_back(t);
}

void Attachment::Shared::removeLive(Transaction::Impl* t)
{
    liveTransactions.erase(std::remove(liveTransactions.begin(), liveTransactions.end(), t),
                           liveTransactions.end());
}

Firebird::IAttachment* Attachment::Shared::checkedHandle() const
{
    if (!handle)
        throw Error(QStringLiteral("The connection to the database is closed."));
    return handle;
}

void Attachment::Shared::detach()
{
    // Closing an already closed connection does nothing, so detach may be called more than once.
    if (!handle)
        return;
    // The engine refuses to detach while transactions are open.
    while (!liveTransactions.empty())
        liveTransactions.back()->abandon();
    detail::guarded([&] {
        detail::ThrowStatus st;
        handle->detach(&st);
    });
    // The handle is cleared only after a successful detach; if detach throws, the connection still
    // counts as open.
    handle = nullptr;
}

void Attachment::Shared::detachQuietly() noexcept
{
    if (!handle)
        return;
    while (!liveTransactions.empty())
        liveTransactions.back()->abandon();
    // QuietStatus records a failure instead of throwing, which lets this run from the destructor
    // and the noexcept move assignment.
    detail::QuietStatus st;
    handle->detach(&st);
    // A failed detach leaves the interface unreleased, so its reference is dropped here; either
    // way the handle is then cleared.
    if (st.failed())
        handle->release();
    handle = nullptr;
}

// Attachment

Attachment::Attachment(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

Attachment Attachment::attach(const ConnectionParams& params)
{
    // Only a local path is inspected; a server connection string goes straight to openShared.
    if (!DatabaseFile::isServerConnection(params.database)) {
        const DatabaseFile file = DatabaseFile::inspect(params.database);
        // The engine refuses a file it can't write unless its database is in read-only mode.
        if (file.wasChecked() && !file.isWritable() && !file.isMarkedReadOnly()) {
            ReadOnlyCopy copy(params.database, file);
            ConnectionParams copyParams = params;
            copyParams.database = copy.path();
            Attachment attachment(openShared(copyParams, false));
            // The engine holds the file open; nothing is left behind, even after kill -9.
            copy.remove();
            // params() keeps reporting the path the caller gave, not the copy's.
            attachment.m_shared->params.database = params.database;
            return attachment;
        }
    }
    return Attachment(openShared(params, false));
}

Attachment Attachment::create(const ConnectionParams& params)
{
    return Attachment(openShared(params, true));
}

Attachment::Attachment(Attachment&&) noexcept = default;

Attachment& Attachment::operator=(Attachment&& other) noexcept
{
    if (this != &other) {
        // The replaced connection is closed now, not when its Shared is destroyed, even if other
        // owners still hold that Shared; the moved-from attachment is left empty.
        if (m_shared)
            m_shared->detachQuietly();
        m_shared = std::move(other.m_shared);
    }
    return *this;
}

Attachment::~Attachment()
{
    if (m_shared)
        m_shared->detachQuietly();
}

bool Attachment::isAttached() const
{
    // A moved-from attachment reports not attached and not read-only rather than throwing.
    return m_shared && m_shared->attached();
}

bool Attachment::isReadOnly() const
{
    return m_shared && m_shared->readOnly;
}

void Attachment::detach()
{
    if (m_shared)
        m_shared->detach();
}

void Attachment::dropDatabase()
{
    if (!m_shared)
        throw Error(QStringLiteral("The connection to the database is closed."));
    Firebird::IAttachment* att = m_shared->checkedHandle();
    while (!m_shared->liveTransactions.empty())
        m_shared->liveTransactions.back()->abandon();
    detail::guarded([&] {
        detail::ThrowStatus st;
        att->dropDatabase(&st);
    });
    // Only a successful drop clears the handle; if the drop throws, the connection still counts as
    // open.
    m_shared->handle = nullptr;
}

void Attachment::executeImmediate(const QString& sql)
{
    if (!m_shared)
        throw Error(QStringLiteral("The connection to the database is closed."));
    Firebird::IAttachment* att = m_shared->checkedHandle();
    const QByteArray text = win1251::encode(sql, QStringLiteral("the statement"));
    // The statement runs in its own transaction, committed only after execute succeeds, with the
    // dialect taken from params.
    Transaction transaction(*this);
    detail::guarded([&] {
        detail::ThrowStatus st;
        att->execute(&st, transaction.handle(), unsigned(text.size()), text.constData(),
                     unsigned(m_shared->params.dialect), nullptr, nullptr, nullptr, nullptr);
    });
    transaction.commit();
}

const ConnectionParams& Attachment::params() const
{
    // A moved-from attachment returns a static set of default parameters instead of failing.
    static const ConnectionParams none;
    return m_shared ? m_shared->params : none;
}

Firebird::IAttachment* Attachment::handle() const
{
    return m_shared ? m_shared->handle : nullptr;
}

std::shared_ptr<Attachment::Shared> Attachment::shared() const
{
    return m_shared;
}

} // namespace fb
