/*
 * Runs the report by stations' three selections through kit/fb alone, as the reference cost any
 * report on them must pay. The constructor attaches a connection of its own, starts one read
 * transaction and prepares each selection once from the SQL text of the module's report datasets.
 * walk then runs the stations selection once, the visits selection for each station row and the
 * taxa selection for each visit row, all inside that one transaction. Statement turns named
 * parameters into positional ones through db::ParsedSql and counts its own runs, so walk can
 * return how many selections it made.
 */
#include "ReportWalk.h"

#include "MainDataModule.h"

#include <db/ParsedSql.h>
#include <fb/Statement.h>
#include <vector>

// One of the report's selections with its named parameters made positional.
class ReportWalk::Statement
{
public:
    // m_parsed is declared before m_statement, so it is built first and its positional SQL exists
    // when the statement is prepared; swapping the two members would prepare from an unbuilt
    // object.
    Statement(fb::Attachment& db, fb::Transaction& transaction, const QString& sql)
        : m_parsed(sql), m_statement(db, transaction, m_parsed.positionalSql())
    {}

    // Every row, the parameters taken by name from `values`.
    std::vector<QVariantList> rows(fb::Transaction& transaction, const QVariantMap& values)
    {
        // Values are bound in the order ParsedSql lists the parameters; a name missing from
        // `values` gives an invalid QVariant in its place.
        QVariantList params;
        for (const db::ParsedSql::Param& param : m_parsed.params())
            params.append(values.value(param.name));
        std::vector<QVariantList> result;
        fb::ResultSet cursor = m_statement.openCursor(transaction, params);
        // Every row is fetched and copied out, so the time includes reading each value, as the
        // report's pages must.
        while (cursor.fetchNext())
            result.push_back(cursor.row());
        // Counted only once the cursor has been read to its end.
        ++runs;
        return result;
    }

    int runs = 0;

private:
    db::ParsedSql m_parsed;
    fb::Statement m_statement;
};

// Members are initialised in declaration order: the attachment, then the transaction on it, then
// the three statements, which need both. The module is only read for its SQL text and is not kept.
ReportWalk::ReportWalk(const TMainDataModule& module)
    : m_db(fb::Attachment::attach(TMainDataModule::connectionParams())),
      m_transaction(m_db, TMainDataModule::readTransactionOptions()),
      m_stations(std::make_unique<Statement>(m_db, m_transaction, module.dtsReport10->selectSql())),
      m_visits(std::make_unique<Statement>(m_db, m_transaction, module.dtsReport11->selectSql())),
      m_taxa(std::make_unique<Statement>(m_db, m_transaction, module.dtsReport12->selectSql()))
{}

ReportWalk::~ReportWalk() = default;

int ReportWalk::walk(int month1, int month2)
{
    // Counts are taken as a difference, so the result covers this walk alone, while the runs
    // totals keep growing across walks.
    const int before = m_stations->runs + m_visits->runs + m_taxa->runs;
    for (const QVariantList& station :
         m_stations->rows(m_transaction, {{QStringLiteral("ST_1"), 0}, {QStringLiteral("ST_2"), 114}})) {
        // A visit's parameters come from the station row's first two columns plus the season's
        // months; the taxa selection takes the visit row's columns 0, 9 and 10. The taxa rows are
        // read and dropped.
        const QVariantMap visitParams{{QStringLiteral("MAS_STATION"), station.value(0)},
                                      {QStringLiteral("MAS_ST_CHAR"), station.value(1)},
                                      {QStringLiteral("MONTH1"), month1},
                                      {QStringLiteral("MONTH2"), month2}};
        for (const QVariantList& visit : m_visits->rows(m_transaction, visitParams))
            m_taxa->rows(m_transaction, {{QStringLiteral("MAS_ID"), visit.value(0)},
                                         {QStringLiteral("MAS_DEPTH_0"), visit.value(9)},
                                         {QStringLiteral("MAS_DEPTH_1"), visit.value(10)}});
    }
    // For example, 3 station rows with 2 visits each give 1 + 3 + 6 = 10 selections.
    return m_stations->runs + m_visits->runs + m_taxa->runs - before;
}
