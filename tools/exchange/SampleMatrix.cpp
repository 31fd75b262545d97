/*
 * Collects sample-by-taxon values: addSample registers rows in order of first key, add sums values
 * into one cell per sample and taxon, and finish sorts the taxon columns and names them, which
 * value() and taxa() then rely on.
 */
#include "SampleMatrix.h"

#include <algorithm>
#include <stdexcept>

namespace exchange {

void SampleMatrix::addSample(int key, const QStringList& labels)
{
    // A repeated key keeps its first row and its first labels.
    if (m_rowOfSample.contains(key))
        return;
    m_rowOfSample.insert(key, m_rows.size());
    m_rows.append({key, labels, {}});
}

void SampleMatrix::add(int sampleKey, int taxonKey, const QString& taxonName, std::optional<double> value)
{
    const auto row = m_rowOfSample.constFind(sampleKey);
    if (row == m_rowOfSample.constEnd())
        throw std::logic_error("SampleMatrix::add: unknown sample");
    m_taxa.insert(taxonKey, taxonName);
    // operator[] creates the cell even when no value is given, which is what marks the taxon
    // present with an unknown value.
    Cell& cell = m_rows[*row].cells[taxonKey];
    if (value) {
        cell.sum += *value;
        cell.known = true;
    }
}

void SampleMatrix::finish()
{
    m_columns = m_taxa.keys();
    std::sort(m_columns.begin(), m_columns.end(), [this](int a, int b) {
        const int byName = QString::compare(m_taxa[a], m_taxa[b], Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a < b;
    });
    m_taxonNames.clear();
    QHash<QString, int> seen;
    for (int key : std::as_const(m_columns)) {
        // Two taxa of one name stay two columns, told apart by their keys.
        const QString& name = m_taxa[key];
        // Ties of name, ignoring case, go by key, so keys 3 "daphnia" and 7 "Daphnia" give the
        // columns "daphnia" and "Daphnia (7)".
        m_taxonNames << (seen[name.toLower()]++ == 0 ? name : QStringLiteral("%1 (%2)").arg(name).arg(key));
    }
}

std::optional<double> SampleMatrix::value(qsizetype row, qsizetype column) const
{
    const auto cell = m_rows[row].cells.constFind(m_columns[column]);
    if (cell == m_rows[row].cells.constEnd())
        return 0.0;
    if (!cell->known)
        return std::nullopt;
    return cell->sum;
}

} // namespace exchange
