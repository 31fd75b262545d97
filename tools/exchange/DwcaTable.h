#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

// One data file of a Darwin Core Archive: tab-separated UTF-8 text with a header line of term
// names, the first column holding the core's id. Rows are collected here and handed on in blocks.
class DwcaTable
{
public:
    struct Term
    {
        QString name;
        QString uri;
    };

    DwcaTable(QString fileName, QString rowType, QList<Term> terms, bool core);

    const QString& fileName() const { return m_fileName; }
    const QString& rowType() const { return m_rowType; }
    const QList<Term>& terms() const { return m_terms; }
    bool isCore() const { return m_core; }
    qint64 rowCount() const { return m_rows; }

    // Receives the table's text in blocks, header first.
    void setSink(std::function<void(const QByteArray&)> sink);
    // One value per term, in the terms' order; empty for none.
    void addRow(const QStringList& values);
    void flush();

private:
    QString m_fileName;
    QString m_rowType;
    QList<Term> m_terms;
    bool m_core;
    qint64 m_rows = 0;
    QByteArray m_buffer;
    std::function<void(const QByteArray&)> m_sink;
};

} // namespace exchange
