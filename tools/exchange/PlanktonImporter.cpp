/*
 * Imports checked field sheet rows into the zooplankton tables in two phases within one
 * transaction. run checks and plans every row first. plan resolves the row's visit, sample and
 * count through visitOf, sampleOf and countsOf, which cache what the database holds in m_visits,
 * m_samples and m_counts. What the sheet makes new gets placeholder ids from m_nextPlaceholder,
 * which the code tells from database keys by their sign. Only then does store insert the planned
 * rows, mapping each placeholder to the key the database returns; a dry run rolls back instead.
 */
#include "PlanktonImporter.h"

#include "NumberText.h"

#include <QSet>
#include <algorithm>
#include <fb/Attachment.h>
#include <fb/Statement.h>
#include <fb/TerminationSignals.h>
#include <fb/Transaction.h>

namespace exchange {

namespace {

// An empty optional becomes a null QVariant, so a missing reading is stored as NULL.
QVariant toVariant(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// NULL reads back as an empty optional, never as 0.
std::optional<double> toOptional(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// Used in reasons, where a missing value reads "empty".
QString valueText(const std::optional<double>& value)
{
    return value ? numbertext::format(*value) : QStringLiteral("empty");
}

QString countText(const QString& taxon, const std::optional<double>& abundance,
                  const std::optional<double>& biomass)
{
    return QStringLiteral("%1 with abundance %2 and biomass %3")
        .arg(taxon, valueText(abundance), valueText(biomass));
}

// A reading given by the sheet must agree with the sample's, where the sample has one.
bool agrees(const char* name, const std::optional<double>& given, std::optional<double>& held, bool fillable,
            QString& reason)
{
    // A reading the sheet leaves out never conflicts.
    if (!given)
        return true;
    // Where the sample has no reading, a new sample takes the sheet's; a stored sample keeps its
    // NULL, since store never updates samples.
    if (!held) {
        if (fillable)
            held = given;
        return true;
    }
    // Compared exactly as doubles: held 12.5 against given 12.4 sets "the sample's temperature is
    // 12.5, not 12.4" and fails.
    if (*held == *given)
        return true;
    reason = QStringLiteral("the sample's %1 is %2, not %3")
                 .arg(QLatin1String(name), numbertext::format(*held), numbertext::format(*given));
    return false;
}

} // namespace

PlanktonImporter::PlanktonImporter(const fb::Attachment& db) : m_db(db) {}

PlanktonImporter::~PlanktonImporter() = default;

ImportResult PlanktonImporter::run(const QList<FieldSheet::Row>& rows, bool dryRun)
{
    // One snapshot for the checks and the stores, so that nothing checked changes meanwhile.
    m_transaction = std::make_unique<fb::Transaction>(m_db);
    fb::Transaction& t = *m_transaction;
    // Prepared once per run on the shared transaction and used by visitOf, sampleOf and countsOf
    // through the members.
    m_findVisit = std::make_unique<fb::Statement>(
        m_db, t,
        QStringLiteral(
            "SELECT ID FROM STATIONS_P WHERE STATION = ? AND ST_CHAR = ? AND \"DATE\" = ? ORDER BY ID"));
    m_findSamples = std::make_unique<fb::Statement>(
        m_db, t,
        QStringLiteral("SELECT ID, DEPTH_0, DEPTH_1, TEMPERATURE, SALINITY, PH FROM SAMPLES_PL "
                       "WHERE STATION = ? ORDER BY PARENT NULLS FIRST, ID"));
    m_findCounts = std::make_unique<fb::Statement>(
        m_db, t, QStringLiteral("SELECT ID, TAXON, ABUNDANCE, BIOMASS FROM PLANKTON WHERE SAMPLE = ?"));
    m_findSubCounts = std::make_unique<fb::Statement>(
        m_db, t,
        QStringLiteral(
            "SELECT P.ID, P.TAXON, D.TAXON, D.ABUNDANCE, D.BIOMASS FROM PLANKTON P "
            "JOIN DETAILS_PL D ON D.PARENT = P.ID AND D.PARENT_TAXON = P.TAXON WHERE P.SAMPLE = ?"));

    ImportResult result;
    const FieldRowChecker checker(m_db, t);
    QList<Planned> planned;
    for (const FieldSheet::Row& row : rows) {
        fb::TerminationSignals::throwIfRequested();
        ++result.rows;
        QString reason;
        // Each row is checked first and then planned; plan succeeds only for a count that is to be
        // stored.
        const std::optional<CheckedCount> checked = checker.check(row, reason);
        Planned next;
        if (checked && plan(*checked, next, reason)) {
            planned.append(next);
            continue;
        }
        // A row that fails without a reason matches what is already held, in the database or from
        // an earlier row of the sheet.
        if (reason.isEmpty())
            ++result.alreadyStored;
        else
            result.rejects.append({row, reason});
    }
    // stored counts the planned rows, on a dry run too.
    result.stored = int(planned.size());
    // A dry run counts the distinct placeholders to report how many visits and samples would be
    // new, then rolls everything back.
    if (dryRun) {
        QSet<int> visits, samples;
        for (const Planned& p : std::as_const(planned)) {
            if (p.visit < 0)
                visits.insert(p.visit);
            if (p.sample < 0)
                samples.insert(p.sample);
        }
        result.visitsCreated = int(visits.size());
        result.samplesCreated = int(samples.size());
        t.rollback();
    } else {
        store(planned, result);
        t.commit();
    }
    m_transaction.reset();
    return result;
}

int PlanktonImporter::visitOf(const CheckedCount& row)
{
    // Visits are keyed by station, letter and date, for example "12|a|2019-07-03".
    const QString key =
        QStringLiteral("%1|%2|%3").arg(row.station).arg(row.letter, row.date.toString(Qt::ISODate));
    const auto known = m_visits.constFind(key);
    if (known != m_visits.constEnd())
        return *known;
    // A visit the database holds twice resolves to its lowest ID, because of ORDER BY ID.
    const auto found = m_findVisit->execute(*m_transaction, {row.station, row.letter, row.date});
    int id = 0;
    if (found) {
        id = found->at(0).toInt();
    } else {
        // An unknown visit gets a placeholder id that later rows of the same visit share through
        // m_visits.
        id = m_nextPlaceholder--;
    }
    m_visits.insert(key, id);
    // The samples of a stored visit are loaded once, parents before sub-samples, so sampleOf
    // matches a parent first; a new visit starts with none. A NULL depth reads as 0.
    if (!m_samples.contains(id)) {
        QList<Sample>& samples = m_samples[id];
        if (id > 0) {
            fb::ResultSet rows = m_findSamples->openCursor(*m_transaction, {id});
            while (rows.fetchNext())
                samples.append({rows.value(0).toInt(), rows.value(1).toDouble(), rows.value(2).toDouble(),
                                toOptional(rows.value(3)), toOptional(rows.value(4)),
                                toOptional(rows.value(5))});
        }
    }
    return id;
}

PlanktonImporter::Sample& PlanktonImporter::sampleOf(int visit, const CheckedCount& row, QString& reason)
{
    QList<Sample>& samples = m_samples[visit];
    for (Sample& sample : samples) {
        // Samples are matched by exact depths only; readings are checked afterwards but are not
        // used to match.
        if (sample.depthFrom != row.depthFrom || sample.depthTo != row.depthTo)
            continue;
        // Readings of a sample that this import makes may still be completed by later rows.
        const bool fillable = sample.id < 0;
        // The result is unused: a failing agrees leaves its reason, which plan checks, and the
        // sample is returned either way.
        [[maybe_unused]] const bool same =
            agrees("temperature", row.temperature, sample.temperature, fillable, reason) &&
            agrees("salinity", row.salinity, sample.salinity, fillable, reason) &&
            agrees("pH", row.ph, sample.ph, fillable, reason);
        return sample;
    }
    // No sample has these depths, so a new one is made with a placeholder id and the row's
    // readings.
    samples.append({m_nextPlaceholder--, row.depthFrom, row.depthTo, row.temperature, row.salinity, row.ph});
    return samples.last();
}

PlanktonImporter::SampleCounts& PlanktonImporter::countsOf(int sample)
{
    const auto known = m_counts.find(sample);
    if (known != m_counts.end())
        return *known;
    SampleCounts& counts = m_counts[sample];
    if (sample > 0) {
        fb::ResultSet rows = m_findCounts->openCursor(*m_transaction, {sample});
        while (rows.fetchNext()) {
            // The first count of a taxon, should a sample hold two.
            counts.counts.insert(rows.value(1).toInt(), {rows.value(0).toInt(), 0, toOptional(rows.value(2)),
                                                         toOptional(rows.value(3))});
        }
        rows = m_findSubCounts->openCursor(*m_transaction, {sample});
        while (rows.fetchNext()) {
            // Sub-taxon counts are keyed by parent taxon and taxon; their id is the parent count's
            // ID, P.ID.
            counts.subCounts.insert(
                {rows.value(1).toInt(), rows.value(2).toInt()},
                {rows.value(0).toInt(), 0, toOptional(rows.value(3)), toOptional(rows.value(4))});
        }
    }
    return counts;
}

bool PlanktonImporter::conflict(const Count& held, const CheckedCount& row, QString& reason)
{
    // The same values again: stored already, no conflict.
    if (held.abundance != row.abundance || held.biomass != row.biomass)
        reason = held.line ? QStringLiteral("line %1 gives another count of %2 in this sample")
                                 .arg(held.line)
                                 .arg(row.taxonName)
                           : QStringLiteral("the sample holds %1 already")
                                 .arg(countText(row.taxonName, held.abundance, held.biomass));
    return false;
}

bool PlanktonImporter::plan(const CheckedCount& row, Planned& planned, QString& reason)
{
    planned.values = row;
    planned.visit = visitOf(row);
    const Sample& sample = sampleOf(planned.visit, row, reason);
    // A disagreeing reading rejects the row.
    if (!reason.isEmpty())
        return false;
    planned.sample = sample.id;
    SampleCounts& counts = countsOf(sample.id);

    // A sub-taxon row is filed under its parent taxon's count.
    const int taxon = row.parentTaxon ? row.parentTaxon : row.taxon;
    auto count = counts.counts.find(taxon);
    if (row.parentTaxon == 0) {
        if (count == counts.counts.end()) {
            // A new count, with a placeholder id and this row's line.
            counts.counts.insert(taxon, {m_nextPlaceholder--, row.line, row.abundance, row.biomass});
            return true;
        }
        if (count->id < 0 && count->line == 0) {
            // Made for sub-taxon counts of earlier rows: this row gives its values.
            *count = {count->id, row.line, row.abundance, row.biomass};
            return true;
        }
        // A stored count, or one given by an earlier row, goes to conflict.
        return conflict(*count, row, reason);
    }

    if (count == counts.counts.end())
        count = counts.counts.insert(taxon, {m_nextPlaceholder--, 0, {}, {}});
    const QPair<int, int> key{taxon, row.taxon};
    const auto sub = counts.subCounts.constFind(key);
    // A filled sub-taxon count goes to conflict; otherwise this row's values take its place.
    if (sub != counts.subCounts.constEnd() && sub->filled()) {
        return conflict(*sub, row, reason);
    }
    // The sub-count records the parent count's id and this row's line.
    counts.subCounts.insert(key, {count->id, row.line, row.abundance, row.biomass});
    return true;
}

void PlanktonImporter::store(const QList<Planned>& planned, ImportResult& result)
{
    fb::Transaction& t = *m_transaction;
    // Prepared once per store and run for each planned row in sheet order.
    fb::Statement insertVisit(
        m_db, t,
        QStringLiteral("INSERT INTO STATIONS_P (STATION, ST_CHAR, \"DATE\") VALUES (?, ?, ?) "
                       "RETURNING ID"));
    fb::Statement insertSample(
        m_db, t,
        QStringLiteral("INSERT INTO SAMPLES_PL (STATION, DEPTH_0, DEPTH_1, TEMPERATURE, "
                       "SALINITY, PH) VALUES (?, ?, ?, ?, ?, ?) RETURNING ID"));
    fb::Statement insertCount(m_db, t,
                              QStringLiteral("INSERT INTO PLANKTON (SAMPLE, TAXON, ABUNDANCE, BIOMASS) "
                                             "VALUES (?, ?, ?, ?) RETURNING ID"));
    // The database adds the empty sub-taxon counts of a new count; the sheet fills them in.
    fb::Statement fillSubCount(m_db, t,
                               QStringLiteral("UPDATE DETAILS_PL SET ABUNDANCE = ?, BIOMASS = ? "
                                              "WHERE PARENT = ? AND PARENT_TAXON = ? AND TAXON = ?"));
    // Used only when there is no sub-taxon row to update.
    fb::Statement insertSubCount(
        m_db, t,
        QStringLiteral("INSERT INTO DETAILS_PL (PARENT, PARENT_TAXON, TAXON, ABUNDANCE, "
                       "BIOMASS) VALUES (?, ?, ?, ?, ?)"));
    // Turns a plan id into a database key. A positive id is already one; a placeholder is created
    // by make on first use and its key is kept in m_stored, so ten rows of one new visit insert it
    // once.
    const auto keyOf = [this](int id, const auto& make) {
        if (id > 0)
            return id;
        const auto stored = m_stored.constFind(id);
        if (stored != m_stored.constEnd())
            return *stored;
        const int key = make();
        m_stored.insert(id, key);
        return key;
    };

    for (const Planned& p : planned) {
        fb::TerminationSignals::throwIfRequested();
        const CheckedCount& row = p.values;
        const int visit = keyOf(p.visit, [&] {
            // Counted only when the visit is actually inserted, not for each of its rows.
            ++result.visitsCreated;
            return insertVisit.execute(t, {row.station, row.letter, row.date})->at(0).toInt();
        });
        const int sample = keyOf(p.sample, [&] {
            ++result.samplesCreated;
            // The sample's readings come from the cache, where later rows of the sheet may have
            // filled them in.
            const QList<Sample>& samples = m_samples[p.visit];
            const Sample& s = *std::find_if(samples.begin(), samples.end(),
                                            [&](const Sample& x) { return x.id == p.sample; });
            return insertSample
                .execute(t, {visit, s.depthFrom, s.depthTo, toVariant(s.temperature), toVariant(s.salinity),
                             toVariant(s.ph)})
                ->at(0)
                .toInt();
        });
        const int taxon = row.parentTaxon ? row.parentTaxon : row.taxon;
        // The count's values come from m_counts. A parent count planned for sub-taxa and later
        // given values by its own row is inserted with those values; one that never got them is
        // inserted with NULLs.
        const Count& count = m_counts[p.sample].counts[taxon];
        const int countKey = keyOf(count.id, [&] {
            return insertCount
                .execute(t, {sample, taxon, toVariant(count.abundance), toVariant(count.biomass)})
                ->at(0)
                .toInt();
        });
        // A plain count is done once it is inserted or found.
        if (row.parentTaxon == 0)
            continue;
        const QVariantList values{toVariant(row.abundance), toVariant(row.biomass)};
        // Update first, then insert only when no row was affected. The sub-taxon rows the database
        // made for a new count get filled this way, while a count lacking that sub-taxon gets it
        // inserted.
        fillSubCount.execute(t, values + QVariantList{countKey, taxon, row.taxon});
        if (fillSubCount.affectedRows() == 0)
            insertSubCount.execute(t, QVariantList{countKey, taxon, row.taxon} + values);
    }
}

} // namespace exchange
