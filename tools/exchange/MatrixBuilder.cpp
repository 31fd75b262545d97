/*
 * Builds a sample by taxon matrix from the database in two passes over one read-only transaction.
 * The date windows come either from the options or, through seasonWindows, from the SEASONS
 * (zooplankton) or YEARS (zoobenthos) table. build reads the samples of every window, gives each a
 * unique label and registers it in the SampleMatrix. Only then does it read the counts of the same
 * windows into the matrix. A sample found in several overlapping windows is tied to the first
 * window that yields it, and that tie keeps its counts from being added once per window.
 */
#include "MatrixBuilder.h"

#include "NumberText.h"

#include <QRegularExpression>
#include <fb/Attachment.h>
#include <fb/Statement.h>
#include <fb/TerminationSignals.h>
#include <fb/Transaction.h>
#include <stdexcept>

namespace exchange {

namespace {

// A count whose measure column is NULL becomes an empty optional rather than 0, so the matrix can
// tell a count without a value from an absent taxon.
std::optional<double> valueOf(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// The layer label of a zooplankton sample: depths 0 and 10 give "0-10", a single missing depth
// shows as "?" ("5-?"), and with both missing the label is empty.
QString layerText(const QVariant& depth0, const QVariant& depth1)
{
    if (depth0.isNull() && depth1.isNull())
        return {};
    const auto text = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("?") : numbertext::format(v.toDouble());
    };
    return text(depth0) + u'-' + text(depth1);
}

} // namespace

MatrixBuilder::MatrixBuilder(const fb::Attachment& db, MatrixOptions options)
    : m_db(db), m_options(std::move(options))
{}

QList<QPair<QDate, QDate>> MatrixBuilder::seasonWindows(const QStringList& seasons) const
{
    // Group 1 is the four-digit year and group 2 the optional season number after a slash: "2019"
    // and "2019/2" match, while "19" and "2019-2" do not.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})(?:/(\\d+))?$"));
    const bool plankton = m_options.survey == MatrixOptions::Survey::Plankton;
    fb::Transaction transaction(m_db, fb::TransactionOptions().setReadOnly(true));
    QList<QPair<QDate, QDate>> windows;
    for (const QString& season : seasons) {
        const QRegularExpressionMatch match = form.match(season);
        // The /N form is refused for the zoobenthos, whose windows are whole years.
        if (!match.hasMatch() || (!plankton && match.hasCaptured(2)))
            throw std::runtime_error(
                (plankton ? QStringLiteral("--season takes YEAR or YEAR/N (the season's number), not '%1'.")
                          : QStringLiteral("--season takes a YEAR for the zoobenthos, not '%1'."))
                    .arg(season)
                    .toStdString());
        // A bare year selects every season row of that year, so "2019" may add several windows;
        // "2019/2" narrows it to season 2.
        QVariantList params{match.captured(1).toInt()};
        QString sql = plankton ? QStringLiteral("SELECT FROM_DATE, TILL_DATE FROM SEASONS WHERE \"YEAR\" = ?")
                               : QStringLiteral("SELECT FROM_DATE, TILL_DATE FROM YEARS WHERE \"YEAR\" = ?");
        if (match.hasCaptured(2)) {
            sql += QStringLiteral(" AND SEASON = ?");
            params << match.captured(2).toInt();
        }
        fb::Statement select(m_db, transaction, sql);
        fb::ResultSet rows = select.openCursor(transaction, params);
        const qsizetype before = windows.size();
        while (rows.fetchNext())
            windows.append({rows.value(0).toDate(), rows.value(1).toDate()});
        // A name that matches no row is an error. Without it the name would add no window, and an
        // empty window list reads as all samples in build.
        if (windows.size() == before)
            throw std::runtime_error(
                QStringLiteral("The database has no %1 %2.")
                    .arg(plankton ? QStringLiteral("season") : QStringLiteral("year"), season)
                    .toStdString());
    }
    transaction.commit();
    return windows;
}

SampleMatrix MatrixBuilder::build() const
{
    const bool plankton = m_options.survey == MatrixOptions::Survey::Plankton;
    const QString measure = m_options.measure == MatrixOptions::Measure::Abundance
                                ? QStringLiteral("ABUNDANCE")
                                : QStringLiteral("BIOMASS");
    // No windows means every sample: one window from 0001-01-01 to 9999-12-31, with BETWEEN
    // including both days.
    QList<QPair<QDate, QDate>> windows = m_options.windows;
    if (windows.isEmpty())
        windows.append({QDate(1, 1, 1), QDate(9999, 12, 31)});

    // The label columns: "sample" is the joined label built below and the others are its parts.
    SampleMatrix matrix(
        plankton ? QStringList{QStringLiteral("sample"), QStringLiteral("station"), QStringLiteral("date"),
                               QStringLiteral("layer")}
                 : QStringList{QStringLiteral("sample"), QStringLiteral("station"), QStringLiteral("date")});
    // One snapshot for the samples and their counts.
    fb::Transaction transaction(m_db, fb::TransactionOptions().setReadOnly(true));
    // Zooplankton samples are ordered by visit. Within a visit, COALESCE groups each sub-sample
    // under its parent's ID and NULLS FIRST puts the parent first, which fixes the row order of
    // the matrix.
    const QString samplesSql =
        plankton ? QStringLiteral(R"(SELECT S.ID, V.STATION_NAME, V."DATE", S.DEPTH_0, S.DEPTH_1
                                     FROM SAMPLES_PL S JOIN STATIONS_P V ON V.ID = S.STATION
                                     WHERE V."DATE" BETWEEN ? AND ?
                                     ORDER BY V."DATE", V.STATION, V.ST_CHAR, V.ID,
                                              COALESCE(S.PARENT, S.ID), S.PARENT NULLS FIRST, S.ID)")
                 : QStringLiteral(R"(SELECT B.ID, B.STATION_NAME, B."DATE" FROM SAMPLES_BE B
                                     WHERE B."DATE" BETWEEN ? AND ?
                                     ORDER BY B."DATE", B.STATION, B.ST_CHAR, B.ID)");
    // Counts: plain, or with the sub-taxon counts that hold a value of the measure.
    const QString countsSql =
        !plankton ? QStringLiteral(R"(SELECT O.SAMPLE, O.TAXON, T.TAXON, O.%1
                                      FROM BENTHOS O JOIN SAMPLES_BE B ON B.ID = O.SAMPLE
                                      JOIN TAXONS_B T ON T.ID = O.TAXON
                                      WHERE B."DATE" BETWEEN ? AND ?)")
                        .arg(measure)
        : m_options.rollup
            ? QStringLiteral(R"(SELECT P.SAMPLE, P.TAXON, T.TAXON, P.%1
                                FROM PLANKTON P JOIN SAMPLES_PL S ON S.ID = P.SAMPLE
                                JOIN STATIONS_P V ON V.ID = S.STATION JOIN TAXONS_P T ON T.ID = P.TAXON
                                WHERE V."DATE" BETWEEN ? AND ?)")
                  .arg(measure)
            : QStringLiteral(R"(SELECT P.SAMPLE, P.TAXON, T.TAXON, P.%1, D.TAXON, DT.TAXON, D.%1
                                FROM PLANKTON P JOIN SAMPLES_PL S ON S.ID = P.SAMPLE
                                JOIN STATIONS_P V ON V.ID = S.STATION JOIN TAXONS_P T ON T.ID = P.TAXON
                                LEFT JOIN DETAILS_PL D ON D.PARENT = P.ID AND D.PARENT_TAXON = P.TAXON
                                                      AND D.%1 IS NOT NULL
                                LEFT JOIN TAXONS_P DT ON DT.ID = D.TAXON
                                WHERE V."DATE" BETWEEN ? AND ?)")
                  .arg(measure);

    fb::Statement samples(m_db, transaction, samplesSql);
    // In the split query each count repeats once for every sub-taxon row that holds the measure,
    // carrying that sub-taxon and its value in columns 4 to 6. A count with no such sub-taxon
    // comes once, with those columns NULL through the LEFT JOIN.
    fb::Statement counts(m_db, transaction, countsSql);
    // labelUses counts each joined label so duplicates can be marked once all samples are known;
    // labels and keys run in parallel, one entry per distinct sample.
    QHash<QString, int> labelUses;
    QList<QStringList> labels;
    QList<int> keys;
    // Overlapping windows share samples: each is taken, with its counts, from the first.
    QHash<int, qsizetype> windowOfSample;
    for (qsizetype w = 0; w < windows.size(); ++w) {
        fb::ResultSet rows = samples.openCursor(transaction, {windows[w].first, windows[w].second});
        while (rows.fetchNext()) {
            // Checked on each fetched row so that a termination request stops even a long read.
            fb::TerminationSignals::throwIfRequested();
            const int key = rows.value(0).toInt();
            // A sample already taken from an earlier window is skipped, so it appears only once.
            if (windowOfSample.contains(key))
                continue;
            windowOfSample.insert(key, w);
            QStringList row{QString(), rows.value(1).toString(),
                            rows.value(2).toDate().toString(Qt::ISODate)};
            if (plankton)
                row << layerText(rows.value(3), rows.value(4));
            // The label joins station, date and layer, for example "12 2019-07-03 0-10"; trimmed()
            // removes the trailing space an empty layer would leave.
            row[0] = QStringList(row.mid(1)).join(u' ').trimmed();
            ++labelUses[row[0]];
            labels << row;
            keys << key;
        }
    }
    // A sample's label names it for vegan and PRIMER too, so it must be unique.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Every sample sharing a label gets its database ID appended, the first one included, for
        // example "12 2019-07-03 0-10 #845".
        if (labelUses[labels[i][0]] > 1)
            labels[i][0] += QStringLiteral(" #%1").arg(keys[i]);
        // Samples are added only now, after every label is final and before any count refers to
        // them.
        matrix.addSample(keys[i], labels[i]);
    }

    // Only zooplankton without rollup shows counts as their sub-taxa; with rollup, each count's
    // own value goes under its own taxon and sub-taxon rows are not read.
    const bool split = plankton && !m_options.rollup;
    for (qsizetype w = 0; w < windows.size(); ++w) {
        fb::ResultSet rows = counts.openCursor(transaction, {windows[w].first, windows[w].second});
        while (rows.fetchNext()) {
            fb::TerminationSignals::throwIfRequested();
            const int sample = rows.value(0).toInt();
            // A count is taken only in the pass of the window that first yielded its sample, so
            // overlapping windows don't add it twice.
            if (windowOfSample.value(sample) != w)
                continue;
            // Column 4 is the sub-taxon of a split row. When it is NULL, the count had no
            // sub-taxon holding a value and goes under its own taxon, from columns 1 to 3.
            if (split && !rows.isNull(4))
                matrix.add(sample, rows.value(4).toInt(), rows.value(5).toString(), valueOf(rows.value(6)));
            else
                matrix.add(sample, rows.value(1).toInt(), rows.value(2).toString(), valueOf(rows.value(3)));
        }
    }
    // The read-only transaction is committed after both passes, and finish runs only after every
    // sample and count has been added.
    transaction.commit();
    matrix.finish();
    return matrix;
}

} // namespace exchange
