#pragma once
// Small pieces the engine's tests build reports from: rows in memory behind the cursor
// interface, a detail that follows its master as a dataset would, and templates written inline.

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <report/DataCursor.h>
#include <report/Error.h>
#include <report/ReportBuilder.h>
#include <report/TemplateReader.h>
#include <vector>

// Rows in memory. A detail lists the rows whose `linkColumn` equals the master's current
// `masterColumn`, read again at each first() as a detail dataset re-reads for its master.
class TableCursor : public report::DataCursor
{
public:
    explicit TableCursor(std::vector<QVariantMap> rows) : m_rows(std::move(rows)) {}
    TableCursor(std::vector<QVariantMap> rows, const TableCursor* master, QString masterColumn,
                QString linkColumn)
        : m_rows(std::move(rows)), m_master(master), m_masterColumn(std::move(masterColumn)),
          m_linkColumn(std::move(linkColumn))
    {}

    void first() override
    {
        ++reads;
        m_current.clear();
        for (const QVariantMap& row : m_rows)
            if (!m_master || row.value(m_linkColumn) == m_master->value(m_masterColumn))
                m_current.push_back(&row);
        m_position = 0;
    }
    void next() override { ++m_position; }
    bool eof() const override { return m_position >= m_current.size(); }
    QVariant value(const QString& column) const override
    {
        if (eof())
            return {};
        const QVariantMap& row = *m_current[m_position];
        if (!row.contains(column) && !m_rows.empty() && !m_rows.front().contains(column))
            throw report::Error(QStringLiteral("no column ") + column);
        return row.value(column);
    }
    void close() override { ++closes; }

    int reads = 0; // times the rows were read (a detail: once per master row)
    int closes = 0;

private:
    std::vector<QVariantMap> m_rows;
    const TableCursor* m_master = nullptr;
    QString m_masterColumn;
    QString m_linkColumn;
    std::vector<const QVariantMap*> m_current;
    size_t m_position = 0;
};

// `n` rows with N = 1..n and NAME = "Row N".
inline std::vector<QVariantMap> numberedRows(int n)
{
    std::vector<QVariantMap> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({{QStringLiteral("N"), i}, {QStringLiteral("NAME"), QStringLiteral("Row %1").arg(i)}});
    return rows;
}

// A template of the bands given, on an A4 page with 10 mm margins and `columns` columns.
inline std::shared_ptr<const report::Template> makeTemplate(const QString& bands, int columns = 1)
{
    const QString width = QString::number(190.0 / columns);
    QString positions;
    for (int i = 0; i < columns; ++i)
        positions += QString::number(i * 190.0 / columns) + u' ';
    const QString xml =
        QStringLiteral("<report name=\"test\"><page width=\"210\" height=\"297\" margins=\"10\" "
                       "columns=\"%1\" column-width=\"%2\" column-positions=\"%3\"/>%4</report>")
            .arg(columns)
            .arg(width, positions.trimmed(), bands);
    return std::make_shared<const report::Template>(report::TemplateReader::read(xml.toUtf8()));
}

// A master band of `height` mm over the link "rows", one text of 90 x 5 mm showing `text`.
inline std::shared_ptr<const report::Template> rowsTemplate(const QString& text, double height = 5,
                                                            int columns = 1)
{
    return makeTemplate(QStringLiteral(R"(<band name="Rows" kind="master-data" height="%1" data="rows">
          <text name="Name" x="0" y="0" width="90" height="5">%2</text></band>)")
                            .arg(height)
                            .arg(text),
                        columns);
}

inline std::shared_ptr<report::PreparedReport> buildReport(std::shared_ptr<const report::Template> source,
                                                           const report::ReportBuilder::Links& links)
{
    report::ReportBuilder builder(std::move(source), links);
    return builder.build();
}

// The first text item whose first line is `text`, on any page: (page index, the item).
inline std::pair<int, const report::PreparedText*> findText(const report::PreparedReport& report,
                                                            const QString& text)
{
    for (int p = 0; p < report.pageCount(); ++p)
        for (const report::PreparedItem& item : report.page(p).items)
            if (const auto* t = std::get_if<report::PreparedText>(&item))
                if (!t->lines.empty() && t->lines.front().text == text)
                    return {p, t};
    return {-1, nullptr};
}
