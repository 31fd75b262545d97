/*
 * Implements the export matrix command: it checks the command line, turns it into MatrixOptions,
 * builds the matrix from the database and writes it as CSV or XLSX. The output file's extension
 * chooses the format. Season names are resolved to date windows with one MatrixBuilder and the
 * matrix is built with a second one, because a builder keeps its own copy of the options. The
 * database is detached before the file is written.
 */
#include "MatrixCommand.h"

#include "CommandLine.h"
#include "CsvWriter.h"
#include "ExchangeCommands.h"
#include "MatrixBuilder.h"
#include "NumberText.h"
#include "XlsxWriter.h"

#include <fb/Attachment.h>

namespace exchange {

// Writes a header row of the label names followed by the taxa, then one row per sample: its labels
// and one field per taxon. Each field is a number in numbertext form, or empty where the matrix
// holds no value.
void MatrixCommand::writeCsv(const SampleMatrix& matrix, const QString& path)
{
    CsvWriter csv(path);
    csv.writeRow(matrix.labelNames() + matrix.taxa());
    for (qsizetype row = 0; row < matrix.rowCount(); ++row) {
        QStringList fields = matrix.labels(row);
        for (qsizetype column = 0; column < matrix.taxa().size(); ++column) {
            const auto value = matrix.value(row, column);
            fields << (value ? numbertext::format(*value) : QString());
        }
        csv.writeRow(fields);
    }
    csv.commit();
}

// Row 0 is the header and is frozen; sample r goes to sheet row r + 1. Labels are written as text
// in the first columns and values as numbers from column labels onward; a cell without a value is
// left unwritten.
void MatrixCommand::writeXlsx(const SampleMatrix& matrix, const QString& path, const QString& sheetName)
{
    XlsxWriter xlsx(path, sheetName);
    const QStringList header = matrix.labelNames() + matrix.taxa();
    for (qsizetype column = 0; column < header.size(); ++column)
        xlsx.writeText(0, int(column), header[column]);
    xlsx.freezeRows(1);
    const int labels = int(matrix.labelNames().size());
    for (qsizetype row = 0; row < matrix.rowCount(); ++row) {
        for (int column = 0; column < labels; ++column)
            xlsx.writeText(int(row) + 1, column, matrix.labels(row)[column]);
        for (qsizetype column = 0; column < matrix.taxa().size(); ++column) {
            if (const auto value = matrix.value(row, column))
                xlsx.writeNumber(int(row) + 1, labels + int(column), *value);
        }
    }
    xlsx.close();
}

int MatrixCommand::run(const QStringList& arguments)
{
    CommandLine cl(
        QStringLiteral("export matrix"),
        QStringLiteral("Writes a sample by taxon table (CSV or XLSX): one row per sample, labelled by "
                       "station, date and layer; one column per taxon; an absent taxon is 0, a count "
                       "without a value is empty."),
        {QStringLiteral("DB")});
    const QCommandLineOption plankton(QStringLiteral("plankton"), QStringLiteral("Zooplankton samples."));
    const QCommandLineOption benthos(QStringLiteral("benthos"), QStringLiteral("Zoobenthos samples."));
    const QCommandLineOption measure(QStringLiteral("measure"), QStringLiteral("abundance or biomass."),
                                     QStringLiteral("MEASURE"));
    const QCommandLineOption season(
        QStringLiteral("season"),
        QStringLiteral("A season as YEAR/N or all seasons of a YEAR (zooplankton), a "
                       "YEAR (zoobenthos); may be repeated."),
        QStringLiteral("SEASON"));
    const QCommandLineOption rollup(
        QStringLiteral("rollup"),
        QStringLiteral("Add sub-taxon counts into their parent taxon (zooplankton)."));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("FILE.csv or FILE.xlsx."), QStringLiteral("FILE"));
    cl.parser().addOptions({plankton, benthos, measure, season, rollup, output});
    cl.addDateWindow();
    // A status from parse ends the command with that status.
    if (const auto status = cl.parse(arguments))
        return *status;
    QCommandLineParser& p = cl.parser();
    // Equal answers mean both or neither were given; exactly one survey is required.
    if (p.isSet(plankton) == p.isSet(benthos))
        return CommandLine::usageError(
            QStringLiteral("'export matrix' takes one of --plankton and --benthos."));
    MatrixOptions options;
    options.survey = p.isSet(plankton) ? MatrixOptions::Survey::Plankton : MatrixOptions::Survey::Benthos;
    // --measure has no default: without it the value is empty, which is a usage error. The name is
    // also used as the XLSX sheet name.
    const QString measureName = p.value(measure);
    if (measureName == QLatin1String("abundance"))
        options.measure = MatrixOptions::Measure::Abundance;
    else if (measureName == QLatin1String("biomass"))
        options.measure = MatrixOptions::Measure::Biomass;
    else
        return CommandLine::usageError(QStringLiteral("--measure takes abundance or biomass."));
    // Seasons and an explicit date range exclude each other, so the window list never mixes the
    // two.
    if (p.isSet(season) && (cl.from().isValid() || cl.till().isValid()))
        return CommandLine::usageError(QStringLiteral("Give either --season or --from and --till."));
    const QString file = p.value(output);
    // The extension picks the format, in any case; anything else, including an empty -o, is
    // refused.
    const bool xlsx = file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    if (!xlsx && !file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return CommandLine::usageError(QStringLiteral("-o takes a FILE.csv or a FILE.xlsx."));
    options.rollup = p.isSet(rollup);
    // A half-open range is closed with the extreme dates, so --from alone runs from that day to
    // 9999-12-31.
    if (cl.from().isValid() || cl.till().isValid())
        options.windows.append({cl.from().isValid() ? cl.from() : QDate(1, 1, 1),
                                cl.till().isValid() ? cl.till() : QDate(9999, 12, 31)});

    return cl.guarded([&] {
        fb::Attachment db = fb::Attachment::attach(cl.database(0));
        MatrixBuilder builder(db, options);
        // seasonWindows replaces any window list. The builder above copied the options when it was
        // made, hence the new MatrixBuilder for build.
        if (p.isSet(season))
            options.windows = builder.seasonWindows(p.values(season));
        const SampleMatrix matrix = MatrixBuilder(db, options).build();
        // Detached before writing, so the file is written without the database attached.
        db.detach();
        if (xlsx)
            writeXlsx(matrix, file, measureName);
        else
            writeCsv(matrix, file);
        // Reports the file and the matrix's size, for example "Wrote m.csv: 40 samples by 112
        // taxa."
        cl.out() << QStringLiteral("Wrote %1: %2 samples by %3 taxa.\n")
                        .arg(file)
                        .arg(matrix.rowCount())
                        .arg(matrix.taxa().size());
        return ExchangeCommands::exitSuccess;
    });
}

} // namespace exchange
