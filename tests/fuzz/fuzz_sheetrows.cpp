// Field sheets written from chosen values (any separator, columns in any order, quoting as a
// spreadsheet writes it) read back with every value as written, or with the row named as
// unreadable: a value is never cut short or changed on the way.
#include "FuzzCheck.h"

#include <FieldSheet.h>
#include <fb/Charset.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <numeric>
#include <stdexcept>

namespace {

using exchange::FieldSheet;

QString pickValue(FuzzedDataProvider& in, FieldSheet::Encoding encoding, bool withNul)
{
    std::string bytes = in.ConsumeRandomLengthString(24);
    // A field can't span lines; a sheet with NUL in it is refused whole, so most trials go without.
    for (char& c : bytes)
        if (c == '\n' || c == '\r' || (c == 0 && !withNul))
            c = ' ';
    if (encoding == FieldSheet::Encoding::Utf8)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    QString value = fb::win1251::decode(bytes.data(), qsizetype(bytes.size()));
    value.remove(QChar(0xFFFD)); // the one byte that code page 1251 leaves undefined
    return value;
}

QByteArray written(const QString& value, char separator)
{
    QString text = value;
    if (value.contains(QLatin1Char(separator)) || value.contains(u'"') || value != value.trimmed()) {
        text.replace(u'"', QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text.toUtf8();
}

// The sheet as a failure shows it, NUL and control characters escaped.
QString shown(const QByteArray& sheet)
{
    return QString::fromLatin1(sheet.left(600).toPercentEncoding(" ,;\t\n\"'.:-_"));
}

QByteArray encoded(const QByteArray& utf8, FieldSheet::Encoding encoding)
{
    return encoding == FieldSheet::Encoding::Utf8 ? utf8 : fb::win1251::encode(QString::fromUtf8(utf8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto encoding = in.ConsumeBool() ? FieldSheet::Encoding::Cp1251 : FieldSheet::Encoding::Utf8;
    static const char separators[] = {',', ';', '\t'};
    const char separator = separators[in.ConsumeIntegralInRange<size_t>(0, 2)];
    const bool crlf = in.ConsumeBool();
    const bool withNul = in.ConsumeIntegralInRange(0, 7) == 0;
    std::vector<int> order(FieldSheet::ColumnCount);
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[in.ConsumeIntegralInRange<size_t>(0, i)]);

    QByteArray sheet;
    for (size_t i = 0; i < order.size(); ++i)
        sheet += (i ? QByteArray(1, separator) : QByteArray()) + FieldSheet::columnNames()[order[i]].toUtf8();
    QList<QStringList> rows;
    const int rowCount = in.ConsumeIntegralInRange(0, 6);
    for (int r = 0; r < rowCount; ++r) {
        QStringList values(FieldSheet::ColumnCount);
        QByteArray line;
        for (size_t i = 0; i < order.size(); ++i) {
            values[order[i]] = pickValue(in, encoding, withNul);
            line += (i ? QByteArray(1, separator) : QByteArray()) + written(values[order[i]], separator);
        }
        sheet += crlf ? "\r\n" : "\n";
        sheet += line;
        rows << values;
    }
    if (in.ConsumeBool())
        sheet += crlf ? "\r\n" : "\n";

    QList<FieldSheet::Row> read;
    try {
        read = FieldSheet::read(encoded(sheet, encoding), encoding, QStringLiteral("sheet.csv"));
    } catch (const std::runtime_error& e) {
        FUZZ_CHECK(sheet.contains('\0') && QByteArray(e.what()).contains("NUL"),
                   shown(sheet) + QStringLiteral("\n") + QString::fromUtf8(e.what()));
        return 0;
    }
    QList<bool> seen(rows.size(), false);
    for (const FieldSheet::Row& row : read) {
        const int r = row.line - 2;
        FUZZ_CHECK(r >= 0 && r < rows.size() && !seen[r], QString::number(row.line));
        seen[r] = true;
        if (!row.error.isEmpty())
            continue;
        for (int c = 0; c < FieldSheet::ColumnCount; ++c)
            FUZZ_CHECK(row.values[c] == rows[r][c].trimmed(),
                       QStringLiteral("line %1, %2: \"%3\" read as \"%4\"")
                           .arg(row.line)
                           .arg(FieldSheet::columnNames()[c], rows[r][c], row.values[c]));
    }
    // A line left out must have held nothing.
    for (int r = 0; r < rows.size(); ++r)
        if (!seen[r])
            FUZZ_CHECK(rows[r].join(QString()).trimmed().isEmpty(),
                       QStringLiteral("line %1 of:\n").arg(r + 2) + shown(sheet));
    return 0;
}
