#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace exchange {

// A sample by taxon table: one row per sample with its labels, one column per taxon. A taxon
// that a sample has no count of is 0; a count whose value was never entered is unknown.
class SampleMatrix
{
public:
    explicit SampleMatrix(QStringList labelNames) : m_labelNames(std::move(labelNames)) {}

    void addSample(int key, const QStringList& labels);
    // Adds a count's value (or marks the taxon present with an unknown value) in a sample
    // added before.
    void add(int sampleKey, int taxonKey, const QString& taxonName, std::optional<double> value);
    // Taxon columns by name; called once all values are in.
    void finish();

    const QStringList& labelNames() const { return m_labelNames; }
    qsizetype rowCount() const { return m_rows.size(); }
    const QStringList& labels(qsizetype row) const { return m_rows[row].labels; }
    const QStringList& taxa() const { return m_taxonNames; }
    // The cell's value: 0 for an absent taxon, nothing for a present one of unknown value.
    std::optional<double> value(qsizetype row, qsizetype column) const;

private:
    struct Cell
    {
        double sum = 0;
        bool known = false;
    };
    struct Row
    {
        int key;
        QStringList labels;
        QHash<int, Cell> cells; // by taxon key
    };

    QStringList m_labelNames;
    QList<Row> m_rows;
    QHash<int, qsizetype> m_rowOfSample;
    QHash<int, QString> m_taxa; // key -> name
    QList<int> m_columns;       // taxon keys in column order
    QStringList m_taxonNames;
};

} // namespace exchange
