#pragma once

#include <QStringList>

namespace exchange {

class SampleMatrix;

// velmar-db export matrix: a sample by taxon table as CSV or XLSX, for vegan, PRIMER or a
// spreadsheet.
class MatrixCommand
{
public:
    static int run(const QStringList& arguments);

    static void writeCsv(const SampleMatrix& matrix, const QString& path);
    static void writeXlsx(const SampleMatrix& matrix, const QString& path, const QString& sheetName);
};

} // namespace exchange
