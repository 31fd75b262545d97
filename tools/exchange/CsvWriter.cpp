/*
 * Encodes rows as CSV lines and buffers them in memory, writing them to a QSaveFile in blocks of
 * at least 1 MiB, so the target appears only when commit() succeeds. Each write or commit failure
 * is thrown with the file's name and error text.
 */
#include "CsvWriter.h"

#include <stdexcept>

namespace exchange {

namespace {

void fail(const QFileDevice& file)
{
    throw std::runtime_error(
        QStringLiteral("Can't write %1: %2").arg(file.fileName(), file.errorString()).toStdString());
}

} // namespace

CsvWriter::CsvWriter(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        fail(m_file);
}

QByteArray CsvWriter::encodeRow(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line.append(',');
        QByteArray field = fields[i].toUtf8();
        // Example: a"b,c becomes "a""b,c" with the inner quote doubled; a plain abc is left as it
        // is.
        if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
            field.replace("\"", "\"\"");
            field = '"' + field + '"';
        }
        line.append(field);
    }
    line.append("\r\n");
    return line;
}

void CsvWriter::writeRow(const QStringList& fields)
{
    m_buffer.append(encodeRow(fields));
    // 1 << 20 is 1,048,576 bytes; a short write counts as failure.
    if (m_buffer.size() >= (1 << 20)) {
        if (m_file.write(m_buffer) != m_buffer.size())
            fail(m_file);
        m_buffer.clear();
    }
}

void CsvWriter::commit()
{
    // The remainder below the threshold is written before the save file is committed.
    if (m_file.write(m_buffer) != m_buffer.size())
        fail(m_file);
    m_buffer.clear();
    if (!m_file.commit())
        fail(m_file);
}

} // namespace exchange
