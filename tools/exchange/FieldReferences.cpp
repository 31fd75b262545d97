/*
 * Loads the station list and the zooplankton taxa into plain lists, through one transaction and in
 * the order the two cursors return them; names and letters are trimmed so that padded values
 * compare equal to the text of a sheet.
 */
#include "FieldReferences.h"

#include <fb/Statement.h>
#include <fb/Transaction.h>

namespace exchange {

FieldReferences FieldReferences::read(const fb::Attachment& db, fb::Transaction& transaction)
{
    FieldReferences lists;
    fb::Statement stations(db, transaction, QStringLiteral("SELECT STATION, ST_CHAR FROM COORDINATES"));
    fb::ResultSet rows = stations.openCursor(transaction);
    while (rows.fetchNext())
        lists.stations.append({rows.value(0).toInt(), rows.value(1).toString().trimmed()});
    fb::Statement taxa(db, transaction, QStringLiteral("SELECT ID, PARENT, TAXON FROM TAXONS_P"));
    rows = taxa.openCursor(transaction);
    while (rows.fetchNext())
        lists.taxa.append({rows.value(0).toInt(), rows.value(1).toInt(), rows.value(2).toString().trimmed()});
    return lists;
}

} // namespace exchange
