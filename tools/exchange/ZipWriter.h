#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace exchange {

// Writes a zip archive through libzip. Each entry collects its content in a temporary file,
// so that several entries may be written in turn; commit() writes the archive, which replaces
// `path` only once it is complete. Throws std::runtime_error.
class ZipWriter
{
public:
    // Every entry carries `stamp`, so that archives of the same content made the same day are
    // equal byte for byte.
    ZipWriter(QString path, const QDateTime& stamp);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Appends to the entry `name`, which is made, last in the archive, on its first write.
    void write(const QString& name, const QByteArray& bytes);
    void commit();

private:
    struct Entry
    {
        QString name;
        std::unique_ptr<QTemporaryFile> content;
    };

    QString m_path;
    QDateTime m_stamp;
    std::vector<Entry> m_entries;
};

} // namespace exchange
