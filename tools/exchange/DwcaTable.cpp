#include "DwcaTable.h"

#include <stdexcept>

namespace exchange {

namespace {

constexpr qsizetype blockSize = 1 << 20;

// The archive's text files enclose no fields, so a tab or a line break inside a value (a note
// typed over several lines) would split it: such characters become plain spaces.
void appendClean(QByteArray& out, const QString& value)
{
    const qsizetype start = out.size();
    out.append(value.toUtf8());
    for (qsizetype i = start; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '\t' || c == '\n' || c == '\r')
            out[i] = ' ';
    }
}

} // namespace

DwcaTable::DwcaTable(QString fileName, QString rowType, QList<Term> terms, bool core)
    : m_fileName(std::move(fileName)), m_rowType(std::move(rowType)), m_terms(std::move(terms)), m_core(core)
{}

void DwcaTable::setSink(std::function<void(const QByteArray&)> sink)
{
    m_sink = std::move(sink);
    QStringList names;
    for (const Term& term : std::as_const(m_terms))
        names << term.name;
    m_buffer = names.join(u'\t').toUtf8() + '\n';
}

void DwcaTable::addRow(const QStringList& values)
{
    if (values.size() != m_terms.size())
        throw std::logic_error("DwcaTable::addRow: one value per term");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_buffer.append('\t');
        appendClean(m_buffer, values[i]);
    }
    m_buffer.append('\n');
    ++m_rows;
    if (m_buffer.size() >= blockSize)
        flush();
}

void DwcaTable::flush()
{
    if (!m_sink)
        throw std::logic_error("DwcaTable: no sink");
    if (!m_buffer.isEmpty())
        m_sink(m_buffer);
    m_buffer.clear();
}

} // namespace exchange
