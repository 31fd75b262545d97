#pragma once

#include <QStringList>

namespace exchange {

// velmar-db import plankton: stores the counts of a field sheet; rows with problems go to
// FILE.rejects.csv with their line numbers and reasons.
class PlanktonImportCommand
{
public:
    static int run(const QStringList& arguments);
    // sheet.csv -> sheet.rejects.csv
    static QString rejectsFile(const QString& sheet);
};

} // namespace exchange
