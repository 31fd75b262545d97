#pragma once

#include <QSaveFile>
#include <QStringList>

namespace exchange {

// Writes RFC 4180 CSV in UTF-8: fields separated by commas, lines ended by CRLF, a field that
// holds a comma, a quote or a line break enclosed in quotes with its quotes doubled. The file
// replaces `path` only when commit() succeeds. Throws std::runtime_error.
class CsvWriter
{
public:
    explicit CsvWriter(const QString& path);
    void writeRow(const QStringList& fields);
    void commit();

    static QByteArray encodeRow(const QStringList& fields);

private:
    QSaveFile m_file;
    QByteArray m_buffer;
};

} // namespace exchange
