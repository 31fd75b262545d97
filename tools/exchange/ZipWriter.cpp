/*
 * Builds a zip archive in two stages. write() appends bytes to one temporary file per entry name,
 * kept in order of first write. commit() opens the target with libzip, adds each temporary file as
 * an entry with the fixed stamp and a mode readable by all, and closes the archive. The temporary
 * files have to stay in place until commit() has closed the archive, because libzip reads them
 * then. Any failure throws; inside commit() the archive is discarded first.
 */
#include "ZipWriter.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <zip.h>

namespace exchange {

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

ZipWriter::ZipWriter(QString path, const QDateTime& stamp) : m_path(std::move(path)), m_stamp(stamp) {}

ZipWriter::~ZipWriter() = default;

void ZipWriter::write(const QString& name, const QByteArray& bytes)
{
    // A name written before appends to its existing file rather than making a second entry.
    auto entry =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
    if (entry == m_entries.end()) {
        auto content = std::make_unique<QTemporaryFile>();
        if (!content->open())
            fail(QStringLiteral("Can't make a temporary file: %1").arg(content->errorString()));
        m_entries.push_back({name, std::move(content)});
        entry = m_entries.end() - 1;
    }
    if (entry->content->write(bytes) != bytes.size())
        fail(QStringLiteral("Can't write a temporary file: %1").arg(entry->content->errorString()));
}

void ZipWriter::commit()
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&details));
        zip_error_fini(&details);
        fail(QStringLiteral("Can't write %1: %2").arg(m_path, text));
    }
    // The message is read before zip_discard, which frees the archive, and discarding leaves the
    // target untouched.
    const auto abandon = [&](const QString& what) {
        const QString text = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        fail(QStringLiteral("Can't %1 in %2: %3").arg(what, m_path, text));
    };
    for (const Entry& entry : m_entries) {
        // The file is read back by its name, so bytes still in QFile's buffer would be missing
        // from the entry.
        if (!entry.content->flush())
            abandon(QStringLiteral("write %1").arg(entry.name));
        zip_source_t* source =
            zip_source_file(zip, QFile::encodeName(entry.content->fileName()).constData(), 0, -1);
        if (!source)
            abandon(QStringLiteral("add %1").arg(entry.name));
        const zip_int64_t index =
            zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes ownership of the source only when zip_file_add succeeds; otherwise
            // it is freed here.
            zip_source_free(source);
            abandon(QStringLiteral("add %1").arg(entry.name));
        }
        if (zip_file_set_mtime(zip, zip_uint64_t(index), time_t(m_stamp.toSecsSinceEpoch()), 0) != 0)
            abandon(QStringLiteral("date %1").arg(entry.name));
        // The entry would take the private mode of its temporary file, and unpack readable by its
        // owner only.
        const zip_uint32_t readableByAll = zip_uint32_t(0100644) << 16;
        // 0100644 is a regular file with rw-r--r--, and zip keeps the Unix mode in the upper 16
        // bits of the attributes.
        if (zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, readableByAll) != 0)
            abandon(QStringLiteral("mode %1").arg(entry.name));
    }
    // libzip writes a temporary file beside the target and renames it only when it is complete.
    if (zip_close(zip) != 0)
        abandon(QStringLiteral("finish the archive"));
}

} // namespace exchange
