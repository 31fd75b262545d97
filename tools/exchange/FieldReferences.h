#pragma once

#include <QList>
#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace exchange {

// What field sheet rows are checked against: the station list and the zooplankton taxa.
struct FieldReferences
{
    struct Station
    {
        int number = 0;
        QString letter; // "" for none
    };
    struct Taxon
    {
        int key = 0;
        int parent = 0; // 0 for a top-level taxon
        QString name;
    };
    QList<Station> stations;
    QList<Taxon> taxa;

    static FieldReferences read(const fb::Attachment& db, fb::Transaction& transaction);
};

} // namespace exchange
