/*
 * Runs the engine's backup and restore through a service manager connection, with the backup bytes
 * passing through this process. Each operation attaches a Service and starts its action with a
 * block from startBlock. It then loops on Service::query, decoding each reply with parse, until a
 * reply has no data and no flag asking to query again. Restore also answers each stdin request
 * with the next piece of the device, sent as a line item on the following query, and waits for the
 * service thread to stop before detaching.
 */
#include "BackupService.h"

#include "Api.h"
#include "Service.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

namespace fb {

namespace {

// The special file names with which the engine's backup streams through the service connection.
constexpr char streamOut[] = "stdout";
constexpr char streamIn[] = "stdin";
// The engine takes a query's whole send buffer, item and length included, as 16 bits.
constexpr qsizetype maxChunk = 32768;

// A nonzero `options` adds an options item; zero leaves it out of the block.
QByteArray startBlock(unsigned char action, const QByteArray& database, const QByteArray& file, int options)
{
    return detail::guarded([&] {
        detail::ThrowStatus st;
        detail::Disposer<Firebird::IXpbBuilder> spb{
            detail::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::SPB_START, nullptr, 0)};
        spb.p->insertTag(&st, action);
        spb.p->insertString(&st, isc_spb_dbname, database.constData());
        spb.p->insertString(&st, isc_spb_bkp_file, file.constData());
        if (options)
            spb.p->insertInt(&st, isc_spb_options, options);
        return QByteArray(reinterpret_cast<const char*>(spb.p->getBuffer(&st)), spb.p->getBufferLength(&st));
    });
}

// What one answer of the service said.
struct Answer
{
    QByteArray data;      // streamed bytes (to_eof) or text (line)
    int stdinRequest = 0; // bytes the service wants to read next
    bool more = false;    // truncated, timed out or not ready: ask again
};

// Data items carry a two-byte little-endian length, so the bytes 0x10 0x00 announce 16 bytes;
// several data items in one reply are joined in `data`. A length running past the buffer or an
// unknown item throws, and a buffer without isc_info_end is read to its end.
Answer parse(const QByteArray& buffer)
{
    Answer answer;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData());
    const auto* end = p + buffer.size();
    while (p < end) {
        const unsigned char item = *p++;
        switch (item) {
        case isc_info_end:
            return answer;
        case isc_info_svc_to_eof:
        case isc_info_svc_line: {
            if (end - p < 2)
                throw Error(QStringLiteral("The service manager sent a damaged answer."));
            const qsizetype length = qFromLittleEndian<quint16>(p);
            p += 2;
            if (end - p < length)
                throw Error(QStringLiteral("The service manager sent a damaged answer."));
            answer.data.append(reinterpret_cast<const char*>(p), length);
            p += length;
            break;
        }
        case isc_info_svc_stdin:
            if (end - p < 4)
                throw Error(QStringLiteral("The service manager sent a damaged answer."));
            answer.stdinRequest = int(qFromLittleEndian<quint32>(p));
            p += 4;
            break;
        case isc_info_truncated:
        case isc_info_svc_timeout:
        case isc_info_data_not_ready:
            answer.more = true;
            break;
        default:
            throw Error(QStringLiteral("The service manager sent an unexpected item %1.").arg(item));
        }
    }
    return answer;
}

// The length goes low byte first: after the item byte, a 300-byte chunk starts with 0x2C 0x01.
QByteArray lineItem(const QByteArray& chunk)
{
    QByteArray send;
    send.reserve(chunk.size() + 3);
    send.append(char(isc_info_svc_line));
    send.append(char(chunk.size() & 0xff));
    send.append(char((chunk.size() >> 8) & 0xff));
    send.append(chunk);
    return send;
}

// The engine's service thread still runs for a moment after its last answer; a process that
// ends meanwhile unloads the engine under it.
void waitUntilFinished(Service& service)
{
    const QByteArray receive(1, char(isc_info_svc_running));
    for (;;) {
        const QByteArray answer = service.query({}, receive);
        const auto* p = reinterpret_cast<const unsigned char*>(answer.constData());
        // Polls until the reply's first item is not the running item or its four-byte value is
        // zero.
        if (p[0] != isc_info_svc_running || qFromLittleEndian<quint32>(p + 1) == 0)
            return;
    }
}

} // namespace

BackupService::BackupService(ConnectionParams params) : m_params(std::move(params)) {}

void BackupService::backup(QIODevice& out)
{
    const ServiceLocation where = ServiceLocation::of(m_params.database);
    Service service = Service::attach(where.manager, m_params.user, m_params.password);
    service.start(startBlock(isc_action_svc_backup, QFile::encodeName(where.database), streamOut, 0));
    const QByteArray receive(1, char(isc_info_svc_to_eof));
    for (;;) {
        const Answer answer = parse(service.query({}, receive));
        if (!answer.data.isEmpty() && out.write(answer.data) != answer.data.size())
            throw Error(QStringLiteral("Can't write the backup: %1").arg(out.errorString()));
        // An empty reply flagged as truncated, timed out or not ready is asked again rather than
        // ending the backup.
        if (answer.data.isEmpty() && !answer.more)
            break;
    }
    service.detach();
}

void BackupService::restore(QIODevice& in)
{
    const ServiceLocation where = ServiceLocation::of(m_params.database);
    Service service = Service::attach(where.manager, m_params.user, m_params.password);
    service.start(
        startBlock(isc_action_svc_restore, QFile::encodeName(where.database), streamIn, isc_spb_res_create));
    QByteArray receive;
    receive.append(char(isc_info_svc_stdin)).append(char(isc_info_svc_line));
    QByteArray send;
    for (;;) {
        const Answer answer = parse(service.query(send, receive));
        // A chunk goes out with exactly one query; the next query is sent empty unless a new stdin
        // request fills it.
        send.clear();
        if (answer.stdinRequest > 0) {
            // A request for 100000 bytes reads at most 32768, and a device with fewer bytes left
            // gives a shorter chunk.
            const QByteArray chunk = in.read(std::min<qsizetype>(answer.stdinRequest, maxChunk));
            // An empty read before the device's end is a read failure, not the end of the backup.
            if (chunk.isEmpty() && !in.atEnd())
                throw Error(QStringLiteral("Can't read the backup: %1").arg(in.errorString()));
            // An empty chunk tells the service that the backup has ended.
            send = lineItem(chunk);
            // Skips the end test, so a reply that only asks for input never ends the loop before
            // its chunk is sent.
            continue;
        }
        if (answer.data.isEmpty() && !answer.more)
            break;
    }
    waitUntilFinished(service);
    service.detach();
}

} // namespace fb
