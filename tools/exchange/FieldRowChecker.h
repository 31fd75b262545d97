#pragma once

#include "FieldSheet.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace exchange {

// One field sheet row whose values have passed every check.
struct CheckedCount
{
    int line = 0;
    int station = 0;
    QString letter;
    QDate date;
    double depthFrom = 0;
    double depthTo = 0;
    std::optional<double> temperature, salinity, ph;
    int taxon = 0;
    int parentTaxon = 0; // the top-level taxon of a sub-taxon, 0 for a top-level taxon
    QString taxonName;
    std::optional<double> abundance, biomass;
};

// Checks a field sheet row on its own: the station is in the station list, the taxon is known,
// the numbers are numbers, the depths are in range and the text fits the database's character
// set. Knows the station list and the taxa from the database.
class FieldRowChecker
{
public:
    FieldRowChecker(const fb::Attachment& db, fb::Transaction& transaction);

    // The checked values, or the reason in `reason`.
    std::optional<CheckedCount> check(const FieldSheet::Row& row, QString& reason) const;

private:
    struct Taxon
    {
        QString name;
        int parent;
    };
    QSet<QString> m_stations; // number and letter, as "12|a"
    QHash<int, Taxon> m_taxa;
    QHash<QString, QList<int>> m_taxaByName; // lower-case name -> keys
};

} // namespace exchange
