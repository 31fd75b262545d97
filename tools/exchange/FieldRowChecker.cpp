/*
 * Checks one parsed field sheet row against lookups built once from the database's stations and
 * taxa. check runs its tests in a fixed order: any read error, the character set, the required
 * columns, station and letter, date, numbers and depths, depth order, the taxon by key or name,
 * and finally the taxon's level. The small Checker holds the row and the caller's reason string,
 * so its helpers keep only the first failure message. A row passes only when every test passes,
 * and it comes back as a CheckedCount.
 */
#include "FieldRowChecker.h"

#include "DateText.h"
#include "NumberText.h"

#include <cmath>
#include <fb/Charset.h>
#include <fb/Statement.h>
#include <fb/Transaction.h>

namespace exchange {

namespace {

// The depth columns' type: one decimal, 0 to 9999.9 metres.
constexpr double maxDepth = 9999.9;

// Station 12 with letter "a" gives "12|a", and with no letter "12|", so the two keys never
// collide.
QString stationKey(int station, const QString& letter)
{
    return QString::number(station) + u'|' + letter;
}

struct Checker
{
    const FieldSheet::Row& row;
    QString& reason;

    QString name(int column) const { return FieldSheet::columnNames()[column]; }
    const QString& text(int column) const { return row.values[column]; }

    // Keeps only the first reason and returns false, so required can be written as an
    // or-expression and a later failure never hides an earlier one.
    bool fail(const QString& why)
    {
        if (reason.isEmpty())
            reason = why;
        return false;
    }

    // Returns nullopt so that check can record the reason and return in one statement, since
    // nullopt_t converts to any optional.
    std::nullopt_t reject(const QString& why)
    {
        fail(why);
        return std::nullopt;
    }

    bool required(int column)
    {
        return !text(column).isEmpty() || fail(QStringLiteral("%1 is missing").arg(name(column)));
    }

    // An empty cell gives no value and no failure. A bad or out-of-range number also gives nullopt
    // but sets reason, so callers tell the two cases apart by reason. A missing bound prints as
    // "-".
    std::optional<double> number(int column, std::optional<double> min = {}, std::optional<double> max = {})
    {
        if (text(column).isEmpty())
            return std::nullopt;
        const auto value = numbertext::parse(text(column));
        if (!value) {
            fail(QStringLiteral("%1 '%2' is not a number").arg(name(column), text(column)));
            return std::nullopt;
        }
        if ((min && *value < *min) || (max && *value > *max)) {
            fail(QStringLiteral("%1 %2 is out of range %3 to %4")
                     .arg(name(column), text(column), min ? numbertext::format(*min) : QStringLiteral("-"),
                          max ? numbertext::format(*max) : QStringLiteral("-")));
            return std::nullopt;
        }
        return value;
    }

    std::optional<double> depth(int column)
    {
        const auto value = number(column, 0.0, maxDepth);
        // The database keeps one decimal; a second would be rounded away and never match again.
        if (value && std::abs(std::round(*value * 10) - *value * 10) > 1e-6) {
            fail(QStringLiteral("%1 %2 has more than one decimal").arg(name(column), text(column)));
            return std::nullopt;
        }
        return value;
    }
};

} // namespace

FieldRowChecker::FieldRowChecker(const fb::Attachment& db, fb::Transaction& transaction)
{
    // Runs the same queries as FieldReferences::read but keeps the results as lookups. Station
    // keys go into a set and taxa are stored by key. Each lower-cased name maps to every key that
    // bears it, so a repeated name lists several keys.
    fb::Statement stations(db, transaction, QStringLiteral("SELECT STATION, ST_CHAR FROM COORDINATES"));
    fb::ResultSet rows = stations.openCursor(transaction);
    while (rows.fetchNext())
        m_stations.insert(stationKey(rows.value(0).toInt(), rows.value(1).toString().trimmed()));
    fb::Statement taxa(db, transaction, QStringLiteral("SELECT ID, PARENT, TAXON FROM TAXONS_P"));
    rows = taxa.openCursor(transaction);
    while (rows.fetchNext()) {
        const int id = rows.value(0).toInt();
        const QString name = rows.value(2).toString().trimmed();
        m_taxa.insert(id, {name, rows.value(1).toInt()});
        m_taxaByName[name.toLower()].append(id);
    }
}

std::optional<CheckedCount> FieldRowChecker::check(const FieldSheet::Row& row, QString& reason) const
{
    // A row that couldn't be read keeps the reason the sheet gave it and is checked no further.
    reason = row.error;
    if (!reason.isEmpty())
        return std::nullopt;
    Checker c{row, reason};
    CheckedCount count;
    count.line = row.line;

    for (int column = 0; column < FieldSheet::ColumnCount; ++column) {
        // Every column is checked against the character set first, so text that can't be stored is
        // reported before any other fault in the row.
        if (!fb::win1251::canEncode(row.values[column]))
            return c.reject(
                QStringLiteral("%1 '%2' has characters that the database's character set (WIN1251) "
                               "can't hold")
                    .arg(c.name(column), row.values[column]));
    }
    // The five required columns are tested in this order, and the first empty one is the one
    // reported.
    if (!c.required(FieldSheet::Station) || !c.required(FieldSheet::Date) ||
        !c.required(FieldSheet::DepthFrom) || !c.required(FieldSheet::DepthTo) ||
        !c.required(FieldSheet::Taxon))
        return std::nullopt;

    bool ok = false;
    count.station = c.text(FieldSheet::Station).toInt(&ok);
    // The station must parse as an integer from 0 to 32767; an empty letter is allowed and means
    // none.
    if (!ok || count.station < 0 || count.station > 32767)
        return c.reject(
            QStringLiteral("station '%1' is not a station number").arg(c.text(FieldSheet::Station)));
    count.letter = c.text(FieldSheet::Letter);
    if (count.letter.size() > 1)
        return c.reject(QStringLiteral("letter '%1' is longer than one character").arg(count.letter));
    if (!m_stations.contains(stationKey(count.station, count.letter)))
        return c.reject(
            QStringLiteral("station %1%2 is not in the station list").arg(count.station).arg(count.letter));
    count.date = parseDate(c.text(FieldSheet::Date));
    if (!count.date.isValid())
        return c.reject(QStringLiteral("date '%1' is not a date (yyyy-mm-dd or dd.mm.yyyy)")
                            .arg(c.text(FieldSheet::Date)));

    // All the numbers are parsed before check returns, and reason then holds the first failure in
    // this order. from or to can be missing here only if reason is already set, because both
    // columns are required.
    const auto from = c.depth(FieldSheet::DepthFrom);
    const auto to = c.depth(FieldSheet::DepthTo);
    count.temperature = c.number(FieldSheet::Temperature, -5.0, 50.0);
    count.salinity = c.number(FieldSheet::Salinity, 0.0);
    count.ph = c.number(FieldSheet::Ph, 0.0, 14.0);
    count.abundance = c.number(FieldSheet::Abundance, 0.0);
    count.biomass = c.number(FieldSheet::Biomass, 0.0);
    if (!reason.isEmpty() || !from || !to)
        return std::nullopt;
    // Equal depths are allowed.
    if (*from > *to)
        return c.reject(QStringLiteral("depth_from %1 is greater than depth_to %2")
                            .arg(c.text(FieldSheet::DepthFrom), c.text(FieldSheet::DepthTo)));
    count.depthFrom = *from;
    count.depthTo = *to;

    const QString& taxon = c.text(FieldSheet::Taxon);
    const int key = taxon.toInt(&ok);
    // Text that parses as an integer is taken only as a key and is never looked up as a name.
    if (ok) {
        if (!m_taxa.contains(key))
            return c.reject(QStringLiteral("taxon key %1 is unknown").arg(key));
        count.taxon = key;
    } else {
        // Names match without regard to case.
        const QList<int> keys = m_taxaByName.value(taxon.toLower());
        if (keys.isEmpty())
            return c.reject(QStringLiteral("taxon '%1' is unknown").arg(taxon));
        if (keys.size() > 1)
            return c.reject(QStringLiteral("taxon '%1' names several taxa; give its key").arg(taxon));
        count.taxon = keys.first();
    }
    const Taxon& known = m_taxa[count.taxon];
    count.taxonName = known.name;
    count.parentTaxon = known.parent;
    // Only two levels are accepted: a top-level taxon or a direct sub-taxon. For example, taxon 40
    // with parent 7 passes when 7's parent is 0, and is rejected when 7 has a parent of its own.
    if (count.parentTaxon != 0 && m_taxa.value(count.parentTaxon).parent != 0)
        return c.reject(QStringLiteral("taxon '%1' is below a sub-taxon").arg(known.name));
    return count;
}

} // namespace exchange
