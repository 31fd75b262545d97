/*
 * Reads a field sheet file into rows of text values, one value per sheet column, without judging
 * those values. read loads the whole file and normalises it to UTF-8 with a lower-case header. It
 * then picks the separator from the header line and runs the CSV reader built for that separator.
 * Faults of the whole file, such as an unreadable file or a missing required column, throw
 * runtime_error. Faults of a single line stay in that row's error, so later lines are still read.
 */
#include "FieldSheet.h"

#include <QFile>
#include <QUtf8StringView>
#include <fb/Charset.h>
#include <stdexcept>

#define CSV_IO_NO_THREAD
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <libfccp/csv.h>
#pragma GCC diagnostic pop

namespace exchange {

namespace {

// Only these five columns must be named in the header; the other columns in columnNames may be
// left out.
const QStringList requiredColumns{QStringLiteral("station"), QStringLiteral("date"),
                                  QStringLiteral("depth_from"), QStringLiteral("depth_to"),
                                  QStringLiteral("taxon")};

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The sheet as UTF-8 with its header line in lower case, so that "Station" names the column too.
QByteArray normalised(QByteArray bytes, FieldSheet::Encoding encoding)
{
    // Decoding comes first so that the lower-casing below works on text from either encoding.
    if (encoding == FieldSheet::Encoding::Cp1251)
        bytes = fb::win1251::decode(bytes).toUtf8();
    // Otherwise these three leading bytes would stick to the first column's name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Only the first line is lower-cased; a file with no line break counts entirely as header.
    qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        end = bytes.size();
    // Lower-casing goes through QString so that letters outside ASCII change too, while the data
    // lines keep their case.
    const QByteArray header = QString::fromUtf8(bytes.left(end)).toLower().toUtf8();
    return header + bytes.mid(end);
}

char separatorOf(const QByteArray& data)
{
    // A tab in the header decides at once; otherwise semicolons win only when they outnumber
    // commas. "station;date;note,x" gives ';', and a tie gives ','.
    const QByteArray header = data.left(data.indexOf('\n'));
    if (header.count('\t') > 0)
        return '\t';
    return header.count(';') > header.count(',') ? ';' : ',';
}

QString field(const char* value, QString& error)
{
    // A null pointer stands for a column the header leaves out, and it reads as empty.
    if (!value)
        return {};
    // An invalid value sets the row's error, but the row's later fields are still converted.
    if (!QUtf8StringView(value).isValidUtf8()) {
        error = QStringLiteral("the text is not valid UTF-8 (try --encoding cp1251)");
        return {};
    }
    return QString::fromUtf8(value);
}

// The separator is a template parameter of the reader's quoting policy, so each separator needs
// its own instantiation; read picks the right one.
template <char Separator> QList<FieldSheet::Row> parse(const QByteArray& data, const QString& path)
{
    using Reader =
        io::CSVReader<FieldSheet::ColumnCount, io::trim_chars<' '>, io::double_quote_escape<Separator, '"'>,
                      io::throw_on_overflow, io::empty_line_comment>;
    const QByteArray name = QFile::encodeName(path);
    Reader reader(name.constData(), data.constData(), data.constData() + data.size());
    const QStringList& names = FieldSheet::columnNames();
    try {
        // The eleven names are passed in columnNames' order, which fixes the order of v below;
        // extra header columns are ignored and missing ones read as null.
        reader.read_header(io::ignore_extra_column | io::ignore_missing_column, names[0].toStdString(),
                           names[1].toStdString(), names[2].toStdString(), names[3].toStdString(),
                           names[4].toStdString(), names[5].toStdString(), names[6].toStdString(),
                           names[7].toStdString(), names[8].toStdString(), names[9].toStdString(),
                           names[10].toStdString());
    } catch (const io::error::duplicated_column_in_header& e) {
        fail(QStringLiteral("%1: the column %2 is named twice.").arg(path, QString::fromUtf8(e.column_name)));
    } catch (const io::error::base&) {
        fail(QStringLiteral("%1 has no header line naming its columns.").arg(path));
    }
    QStringList missing;
    for (const QString& column : requiredColumns)
        if (!reader.has_column(column.toStdString()))
            missing << column;
    if (!missing.isEmpty())
        fail(QStringLiteral(
                 "%1 lacks the column(s) %2; a field sheet names its columns in its first line: %3.")
                 .arg(path, missing.join(QStringLiteral(", ")), names.join(u',')));

    QList<FieldSheet::Row> rows;
    for (;;) {
        // Reset on every pass so that a column absent from the header stays null.
        char* v[FieldSheet::ColumnCount] = {};
        FieldSheet::Row row;
        try {
            // A false return means the data is used up, while an exception marks only this row.
            if (!reader.read_row(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))
                break;
        } catch (const io::error::too_few_columns&) {
            row.error = QStringLiteral("too few fields");
        } catch (const io::error::too_many_columns&) {
            row.error = QStringLiteral("too many fields");
        } catch (const io::error::escaped_string_not_closed&) {
            row.error = QStringLiteral("a quoted field is not closed (a field can't span lines)");
        } catch (const io::error::base& e) {
            row.error = QString::fromUtf8(e.what());
        }
        // The line number is taken after the read, whether or not it failed, so a report can point
        // to the sheet's line.
        row.line = int(reader.get_file_line());
        // values always has one entry per column, even for a failed row, so callers can index it
        // freely.
        row.values.resize(FieldSheet::ColumnCount);
        if (row.error.isEmpty()) {
            for (int i = 0; i < FieldSheet::ColumnCount; ++i)
                row.values[i] = field(v[i], row.error).trimmed();
        }
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

const QStringList& FieldSheet::columnNames()
{
    static const QStringList names{
        QStringLiteral("station"),    QStringLiteral("letter"),   QStringLiteral("date"),
        QStringLiteral("depth_from"), QStringLiteral("depth_to"), QStringLiteral("temperature"),
        QStringLiteral("salinity"),   QStringLiteral("ph"),       QStringLiteral("taxon"),
        QStringLiteral("abundance"),  QStringLiteral("biomass")};
    return names;
}

QList<FieldSheet::Row> FieldSheet::read(const QString& path, Encoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Can't read %1: %2").arg(path, file.errorString()));
    const QByteArray data = normalised(file.readAll(), encoding);
    switch (separatorOf(data)) {
    case '\t':
        return parse<'\t'>(data, path);
    case ';':
        return parse<';'>(data, path);
    default:
        return parse<','>(data, path);
    }
}

} // namespace exchange
