#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class DataSet;
}

// Finds the taxon that velmar-report is asked for in the list the program's dialog offers (the
// data module's dtsReport20): by ID when the text is a whole number, else by name, exactly as
// written or else ignoring case. Throws ToolError when the list holds no such taxon, or holds
// the name more than once.
class TaxonLookup
{
public:
    static qint32 find(db::DataSet& taxa, const QString& text);
};
