// Field sheets as any bytes: read in either encoding and every row checked. A sheet is refused
// as a whole with a message or read as rows; a row passes the checks only with values that the
// database can take.
#include "FuzzCheck.h"
#include "SheetReferences.h"

#include <FieldRowChecker.h>
#include <cmath>
#include <fb/Charset.h>
#include <stdexcept>

namespace {

// Built once on the first call and then shared by every run, as is the checker built from it.
const exchange::FieldReferences& references()
{
    static const exchange::FieldReferences lists = sheetReferences();
    return lists;
}

// A missing value passes. A present one must be finite and lie within the bounds, ends included,
// so NaN fails; with HUGE_VAL as the maximum, only the lower bound and finiteness are left to
// test.
bool inRange(const std::optional<double>& value, double min, double max)
{
    return !value || (std::isfinite(*value) && *value >= min && *value <= max);
}

// Applied only to rows the checker accepted. The station and letter must be one listed pair, every
// raw cell must fit code page 1251, the taxon must exist with the same parent and name, and the
// date, depths and measures must lie in their ranges.
void checkPassed(const exchange::CheckedCount& c, const exchange::FieldSheet::Row& row)
{
    const QString where = QStringLiteral("line %1: %2").arg(row.line).arg(row.values.join(u'|'));
    bool station = false;
    for (const auto& s : references().stations)
        station |= s.number == c.station && s.letter == c.letter;
    FUZZ_CHECK(station, where);
    for (const QString& value : row.values)
        FUZZ_CHECK(fb::win1251::canEncode(value), where);
    const exchange::FieldReferences::Taxon* taxon = nullptr;
    // When several keys match, the last one is kept; the listed keys are all different, so at most
    // one can match.
    for (const auto& t : references().taxa)
        if (t.key == c.taxon)
            taxon = &t;
    FUZZ_CHECK(taxon && taxon->parent == c.parentTaxon && taxon->name == c.taxonName, where);
    FUZZ_CHECK(c.date.isValid(), where);
    FUZZ_CHECK(c.depthFrom >= 0 && c.depthFrom <= c.depthTo && c.depthTo <= 9999.9, where);
    FUZZ_CHECK(inRange(c.temperature, -5, 50) && inRange(c.ph, 0, 14), where);
    FUZZ_CHECK(inRange(c.salinity, 0, HUGE_VAL) && inRange(c.abundance, 0, HUGE_VAL) &&
                   inRange(c.biomass, 0, HUGE_VAL),
               where);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is nothing to choose the encoding from.
    if (size == 0)
        return 0;
    // The low bit of the first byte picks the encoding, and the sheet is made of the bytes after
    // it.
    const auto encoding =
        data[0] & 1 ? exchange::FieldSheet::Encoding::Cp1251 : exchange::FieldSheet::Encoding::Utf8;
    const QByteArray content(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QList<exchange::FieldSheet::Row> rows;
    try {
        rows = exchange::FieldSheet::read(content, encoding, QStringLiteral("sheet.csv"));
    } catch (const std::runtime_error& e) {
        // A refused sheet must carry a message that is not empty.
        FUZZ_CHECK(*e.what() != 0, QString());
        return 0;
    }
    static const exchange::FieldRowChecker checker(references());
    // Row line numbers must rise strictly, and the first one must be above 1.
    int previousLine = 1;
    for (const exchange::FieldSheet::Row& row : rows) {
        FUZZ_CHECK(row.values.size() == exchange::FieldSheet::ColumnCount, QString::number(row.line));
        FUZZ_CHECK(row.line > previousLine, QString::number(row.line));
        previousLine = row.line;
        QString reason;
        const auto checked = checker.check(row, reason);
        // Each row gets exactly one outcome: either checked values or a reason that is not empty.
        FUZZ_CHECK(checked.has_value() == reason.isEmpty(), reason);
        if (checked)
            checkPassed(*checked, row);
    }
    return 0;
}
