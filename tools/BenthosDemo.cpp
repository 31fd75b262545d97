/*
 * Fills the benthos demo tables through three prepared inserts that share one transaction: a year
 * row, then samples spread over stations and dates, then taxon counts for each sample. Keys come
 * from counters in the object, so the calling order of years and samples fixes key order. lastKeys
 * pairs each counter with a generator name. Each addYear ends with a retaining commit.
 */
#include "BenthosDemo.h"

#include "ReferenceData.h"
#include "StationLayout.h"

#include <algorithm>
#include <cmath>
#include <fb/TerminationSignals.h>
#include <fb/Transaction.h>

namespace dbtool {

namespace {

// Text for the COMMENTS column, picked for about one sample in ten.
const QStringList& sampleNotes()
{
    static const QStringList notes{
        QString::fromUtf8("Грунт с запахом сероводорода."),
        QString::fromUtf8("Много пустых раковин."),
        QStringLiteral("Washed through a 0.5 mm sieve."),
        QString::fromUtf8("Дночерпатель закрылся не полностью, проба повторена."),
        QStringLiteral("Dense mats of filamentous algae on the bottom."),
    };
    return notes;
}

// How often a taxon of a category turns up in a sample, its typical abundance (ind./sq.m) and
// individual weight (g).
struct CategoryProfile
{
    double occurrence;
    double abundance;
    double weight;
};

// Unknown categories fall to the last profile: occurrence 0.15, 80 ind./sq.m, 0.0003 g.
const CategoryProfile& profile(int category)
{
    static const CategoryProfile oligochaeta{0.5, 400, 0.002};
    static const CategoryProfile polychaeta{0.45, 150, 0.015};
    static const CategoryProfile mollusca{0.3, 120, 0.15};
    static const CategoryProfile crustacea{0.2, 40, 0.02};
    static const CategoryProfile chironomidae{0.45, 300, 0.004};
    static const CategoryProfile other{0.15, 80, 0.0003};
    switch (category) {
    case ReferenceData::Oligochaeta:
        return oligochaeta;
    case ReferenceData::Polychaeta:
        return polychaeta;
    case ReferenceData::Mollusca:
        return mollusca;
    case ReferenceData::Crustacea:
        return crustacea;
    case ReferenceData::Chironomidae:
        return chironomidae;
    default:
        return other;
    }
}

// Area (sq.m) that each sampler of the reference list takes.
double samplerArea(int sampler)
{
    // Any code other than 1 to 4 gets 0.25 sq.m; addSample only picks codes 1 to 5.
    switch (sampler) {
    case 1:
        return 0.025;
    case 2:
        return 0.1;
    case 3:
        return 1.0;
    case 4:
        return 0.0078;
    default:
        return 0.25;
    }
}

} // namespace

BenthosDemo::BenthosDemo(const fb::Attachment& db, fb::Transaction& transaction, DemoRandom& random,
                         int scale)
    : m_transaction(transaction), m_random(random), m_scale(scale),
      m_insertYear(
          db, transaction,
          QStringLiteral("INSERT INTO YEARS (ID, \"YEAR\", FROM_DATE, TILL_DATE) VALUES (?, ?, ?, ?)")),
      m_insertSample(
          db, transaction,
          QStringLiteral("INSERT INTO SAMPLES_BE (ID, STATION, ST_CHAR, \"DATE\", DEPTH, SALINITY, "
                         "SEDIMENTS, TEMPERATURE, FLOW_SPEED, SECCI, SAMPLER, SQUARE, SAMPLES_NUMBER, "
                         "COMMENTS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
      m_insertCount(db, transaction,
                    QStringLiteral(
                        "INSERT INTO BENTHOS (ID, SAMPLE, TAXON, ABUNDANCE, BIOMASS) VALUES (?, ?, ?, ?, ?)"))
{}

void BenthosDemo::addYear(int year)
{
    // The key is pre-incremented, so the first year gets key 1.
    m_insertYear.execute(m_transaction, {++m_yearId, year, QDate(year, 1, 1), QDate(year, 12, 31)});
    const QList<StationPosition>& stations = StationLayout::positions();
    // The shuffled station indices are used cyclically, so no station repeats until every station
    // has been used once. For example, 20 stations and 28 samples give 8 stations two samples
    // each.
    QList<int> order(stations.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    m_random.shuffle(order);
    // Scale multiplies the number of samples in a year.
    const int samples = m_random.between(9, 14) * m_scale;
    const QDate first(year, 5, 1);
    // May 1 to October 20 is 172 days. This keeps each date in months 5 to 10, which the
    // temperature table in addSample indexes.
    const int days = int(first.daysTo(QDate(year, 10, 20)));
    QList<QPair<QDate, int>> plan;
    for (int i = 0; i < samples; ++i)
        plan.append({first.addDays(m_random.between(0, days)), order[i % order.size()]});
    // Pairs compare by date and then by station index, so sample keys rise with date.
    std::stable_sort(plan.begin(), plan.end());
    for (const auto& [date, index] : plan)
        addSample(stations[index], date);
    m_transaction.commitRetaining();
}

void BenthosDemo::addSample(const StationPosition& station, const QDate& date)
{
    fb::TerminationSignals::throwIfRequested();
    const int id = ++m_sampleId;
    // Depth shrinks by 0.8% a year after 2000; for example, 2010 gives 0.92. The result is rounded
    // to 0.1 m and never drops below 1 m.
    const double shrink = 1.0 - 0.008 * (date.year() - 2000);
    const double depth = std::max(
        1.0, roundTo(StationLayout::typicalDepth(station) * shrink * m_random.between(0.95, 1.05), 1));

    // Sand in the shallows, silt and clay offshore.
    static const int shallow[] = {1, 7, 6};
    static const int middle[] = {2, 1, 3};
    static const int deep[] = {3, 4, 5};
    // Below 6 m counts as shallow and below 15 m as middle; anything deeper uses the deep set.
    const int* grounds = depth < 6 ? shallow : depth < 15 ? middle : deep;
    const int sediment = grounds[m_random.between(0, 2)];

    static const double monthTemperature[] = {14, 20, 25, 24, 18, 11}; // May to October
    // For example, July at 10 m gives 25 - 1 = 24 °C, plus up to 1.5 °C either way.
    const double temperature = monthTemperature[date.month() - 5] - 0.1 * depth + m_random.between(-1.5, 1.5);
    // Salinity starts near 11 in 2004 and rises 0.9 a year.
    const double salinity = 11.0 + 0.9 * (date.year() - 2004) + m_random.between(-0.8, 0.8);
    const double pick = m_random.uniform();
    // The cumulative thresholds give sampler 1 45% of samples, sampler 2 35%, sampler 3 8%,
    // sampler 4 7% and sampler 5 5%.
    const int sampler = pick < 0.45 ? 1 : pick < 0.8 ? 2 : pick < 0.88 ? 3 : pick < 0.95 ? 4 : 5;
    // Only samplers 1 and 2 take more than one replicate.
    const int replicates = sampler <= 2 ? m_random.between(1, 3) : 1;
    const bool noted = m_random.chance(0.1);

    // The Secchi value is capped at the depth. An unnoted sample stores a null comment.
    m_insertSample.execute(
        m_transaction,
        {id, station.station, station.letter, date, depth, roundTo(salinity, 2), sediment,
         roundTo(temperature, 2), roundTo(m_random.between(0.0, 25.0), 1),
         roundTo(std::min(depth, m_random.between(0.5, 6.0)), 1), sampler, samplerArea(sampler), replicates,
         noted ? QVariant(sampleNotes().at(m_random.between(0, int(sampleNotes().size()) - 1)))
               : QVariant()});
    addCounts(id);
}

void BenthosDemo::addCounts(int sampleId)
{
    const BenthosTaxon* found = nullptr;
    for (const BenthosTaxon& taxon : ReferenceData::benthosTaxa()) {
        const CategoryProfile& p = profile(taxon.category);
        // Each taxon is drawn independently, with its category's chance.
        if (!m_random.chance(p.occurrence))
            continue;
        found = &taxon;
        // Abundance is rounded and is at least 1.
        const double abundance = std::max(1.0, std::round(m_random.skewed(p.abundance, 1.0)));
        // A fixed size spread from the taxon id ranges from 0.6 to 1.39. For example, id 3 gives
        // (111 % 100) = 11, so 0.688.
        const double biomass = abundance * p.weight * (0.6 + 0.8 * ((taxon.id * 37) % 100) / 100.0);
        m_insertCount.execute(m_transaction,
                              {++m_countId, sampleId, taxon.id, abundance, roundTo(biomass, 4)});
    }
    // Every sample holds at least one animal.
    if (!found)
        m_insertCount.execute(m_transaction,
                              {++m_countId, sampleId, ReferenceData::benthosTaxa().first().id, 40.0, 0.08});
}

QList<QPair<QString, int>> BenthosDemo::lastKeys() const
{
    // Each generator name is paired with the last key used for its table.
    return {
        {QStringLiteral("GEN_YEARS_ID"), m_yearId},
        {QStringLiteral("GEN_SAMPLES_BE_ID"), m_sampleId},
        {QStringLiteral("GEN_BENTHOS_ID"), m_countId},
    };
}

} // namespace dbtool
