#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace exchange {

// A zooplankton field sheet: a CSV file (comma, semicolon or tab separated, fields optionally in
// double quotes) with a header line naming its columns, one row per count.
class FieldSheet
{
public:
    enum Column
    {
        Station,
        Letter,
        Date,
        DepthFrom,
        DepthTo,
        Temperature,
        Salinity,
        Ph,
        Taxon,
        Abundance,
        Biomass,
        ColumnCount
    };
    enum class Encoding
    {
        Utf8,
        Cp1251
    };

    struct Row
    {
        int line = 0;       // in the file, the header being line 1
        QStringList values; // one per Column; empty where the sheet has no such column
        QString error;      // why the line couldn't be read as a row
    };

    static const QStringList& columnNames();

    // Reads the whole file. Throws std::runtime_error when it can't be read at all: missing,
    // no header, a required column missing or named twice.
    static QList<Row> read(const QString& path, Encoding encoding);
};

} // namespace exchange
