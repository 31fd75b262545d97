/*
 * Inspects a local Firebird database file before any attachment, reading only its first bytes and
 * pages. inspect first checks the file type and a minimum length. It then checks the header page
 * type, page size and ODS 12, a whole number of at least two pages, the inventory in page 1, and
 * that the file holds every page the inventory counts. Each failed check throws through refuse; a
 * missing or unopenable file returns an unchecked result instead.
 */
#include "DatabaseFile.h"

#include "Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fb {

namespace {

// The parts of the on-disk structure (ODS 12, Firebird 3) that the checks read. Every page
// begins with its type and its own number; the header is page 0, the first page inventory
// page 1.
constexpr int PageTypeOffset = 0;
constexpr int PageNumberOffset = 12;
constexpr quint8 HeaderPageType = 1;
constexpr quint8 InventoryPageType = 2;
constexpr int HeaderPageSizeOffset = 16;
constexpr int HeaderOdsOffset = 18;
constexpr int HeaderNextTransactionOffset = 36;
constexpr int HeaderFlagsOffset = 42;
constexpr int HeaderEndOffset = 66;
constexpr int HeaderDataOffset = 132;
constexpr quint16 HeaderReadOnlyFlag = 0x20;
constexpr quint16 OdsFirebirdFlag = 0x8000;
constexpr int OdsMajor = 12;
// Clumplets of the header's variable part that say the database goes on in further files.
constexpr quint8 ClumpletEnd = 0;
constexpr quint8 ClumpletNextFile = 2;
constexpr quint8 ClumpletLastPage = 3;
constexpr int InventoryUsedOffset = 24;
constexpr int InventoryBitsOffset = 28;

// Callers keep the offset plus sizeof(T) inside the page; the length checks in inspect ensure
// this.
template <typename T> T readAt(const QByteArray& page, int offset)
{
    return qFromLittleEndian<T>(page.constData() + offset);
}

bool validPageSize(int size)
{
    return size == 1024 || size == 2048 || size == 4096 || size == 8192 || size == 16384 || size == 32768;
}

// A database in several files: the first file alone holds only part of the pages.
bool continuesInOtherFiles(const QByteArray& header)
{
    // The clumplet area runs from HeaderDataOffset to the end offset stored in the header, cut to
    // the bytes read. Each clumplet is a type byte, a length byte and that many data bytes, so a
    // type 5 clumplet of length 3 moves `at` on by 5.
    const int end = std::min<int>(readAt<quint16>(header, HeaderEndOffset), header.size());
    for (int at = HeaderDataOffset; at + 1 < end;) {
        const quint8 type = quint8(header.at(at));
        if (type == ClumpletEnd)
            break;
        if (type == ClumpletNextFile || type == ClumpletLastPage)
            return true;
        at += 2 + quint8(header.at(at + 1));
    }
    return false;
}

bool probeWritable(const QByteArray& path)
{
    // Opens for reading and writing without changing the file and closes it at once. Only a
    // refusal for permission or a read-only file system counts as not writable; any other failure
    // counts as writable.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    throw Error(QCoreApplication::translate("fb::DatabaseFile",
                                            "The database file %1 was not opened: %2 The file was left "
                                            "unchanged; keep it if its data are to be salvaged.")
                    .arg(path, reason));
}

} // namespace

bool DatabaseFile::isServerConnection(const QString& database)
{
    // A protocol prefix in any letter case means a server. Otherwise a leading slash is a local
    // path. A bracketed IPv6 host needs a colon after its closing bracket, as in "[::1]:/db". Any
    // other name is a server when it has a colon after its first character, as in "host:/db".
    static const char* const protocols[] = {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"};
    for (const char* protocol : protocols)
        if (database.startsWith(QLatin1String(protocol), Qt::CaseInsensitive))
            return true;
    if (database.startsWith(u'/'))
        return false;
    if (database.startsWith(u'['))
        return database.indexOf(QStringLiteral("]")) > 0 &&
               database.indexOf(u':', database.indexOf(u']')) > 0;
    return database.indexOf(u':') > 0;
}

DatabaseFile DatabaseFile::inspect(const QString& path)
{
    DatabaseFile result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    if (info.isDir())
        refuse(path, QCoreApplication::translate("fb::DatabaseFile", "it is a folder, not a file."));
    if (!info.isFile())
        refuse(path, QCoreApplication::translate("fb::DatabaseFile", "it is not a regular file."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result; // the engine's own message says why
    const qint64 length = file.size();
    const QString notDatabase =
        QCoreApplication::translate("fb::DatabaseFile", "it is not a Firebird database (%1).");
    // 1024 bytes is the smallest valid page size, so a shorter file can't hold a header page, and
    // the first 1024 bytes hold every header field read before the page size is known.
    if (length < 1024)
        refuse(path,
               notDatabase.arg(
                   length == 0 ? QCoreApplication::translate("fb::DatabaseFile", "it is empty")
                               : QCoreApplication::translate("fb::DatabaseFile", "it is only %1 bytes long")
                                     .arg(length)));
    QByteArray header = file.read(1024);
    const int pageSize = readAt<quint16>(header, HeaderPageSizeOffset);
    if (quint8(header.at(PageTypeOffset)) != HeaderPageType ||
        readAt<quint32>(header, PageNumberOffset) != 0 || !validPageSize(pageSize))
        refuse(path, notDatabase.arg(QCoreApplication::translate("fb::DatabaseFile",
                                                                 "its first page is not a database header")));
    const quint16 ods = readAt<quint16>(header, HeaderOdsOffset);
    // The version word is a flag bit plus the major version: 0x800C passes, 0x800B is refused as
    // structure 11, and a word without the flag is refused as well.
    if (!(ods & OdsFirebirdFlag) || (ods & ~OdsFirebirdFlag) != OdsMajor)
        refuse(path, QCoreApplication::translate("fb::DatabaseFile",
                                                 "it was made by another version of the database engine "
                                                 "(on-disk structure %1; this engine reads %2).")
                         .arg(ods & ~OdsFirebirdFlag)
                         .arg(OdsMajor));
    const QString damaged = QCoreApplication::translate("fb::DatabaseFile", "the file is damaged: %1.");
    // Two pages are needed, the header and the page inventory; whole pages make the page count
    // below exact.
    if (length % pageSize != 0 || length < 2 * qint64(pageSize))
        refuse(path, damaged.arg(QCoreApplication::translate("fb::DatabaseFile",
                                                             "its length of %1 bytes is not a whole number "
                                                             "of its %2-byte pages, or less than two of them")
                                     .arg(length)
                                     .arg(pageSize)));
    // Rereads from the start so that the header's clumplet area can be walked up to the full page.
    file.seek(0);
    header = file.read(pageSize);
    const QByteArray inventory = file.read(pageSize);
    if (header.size() != pageSize || inventory.size() != pageSize)
        refuse(path,
               damaged.arg(QCoreApplication::translate("fb::DatabaseFile", "its first pages can't be read")));
    if (quint8(inventory.at(PageTypeOffset)) != InventoryPageType ||
        readAt<quint32>(inventory, PageNumberOffset) != 1)
        refuse(path, damaged.arg(QCoreApplication::translate("fb::DatabaseFile",
                                                             "its page inventory is not where it belongs")));
    // The inventory counts the pages taken from the file; a file cut short holds fewer. One
    // inventory page covers this many pages; a fuller database goes on in further ones.
    const qint64 pagesPerInventory = qint64(pageSize - InventoryBitsOffset) * 8;
    const qint64 used = std::min<qint64>(readAt<quint32>(inventory, InventoryUsedOffset), pagesPerInventory);
    const qint64 pages = length / pageSize;
    // A database that goes on in further files is not tested. Example: 8192-byte pages, a file of
    // 10 pages and an inventory count of 12 are refused.
    if (!continuesInOtherFiles(header) && pages < used)
        refuse(path, damaged.arg(QCoreApplication::translate(
                                     "fb::DatabaseFile", "it ends after %1 pages, but its database uses %2; "
                                                         "it may have been cut short")
                                     .arg(pages)
                                     .arg(used)));

    result.m_checked = true;
    result.m_pageSize = pageSize;
    result.m_markedReadOnly = readAt<quint16>(header, HeaderFlagsOffset) & HeaderReadOnlyFlag;
    result.m_nextTransaction = readAt<quint32>(header, HeaderNextTransactionOffset);
    result.m_writable = probeWritable(QFile::encodeName(path));
    return result;
}

} // namespace fb
