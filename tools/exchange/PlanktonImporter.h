#pragma once

#include "FieldRowChecker.h"
#include "FieldSheet.h"

#include <QHash>
#include <QList>
#include <memory>

namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

namespace exchange {

struct ImportReject
{
    FieldSheet::Row row;
    QString reason;
};

struct ImportResult
{
    int rows = 0;
    int stored = 0;        // counts stored now (or, in a dry run, that would be)
    int alreadyStored = 0; // rows whose count the database holds already
    int visitsCreated = 0;
    int samplesCreated = 0;
    QList<ImportReject> rejects;
};

// Stores the counts of a zooplankton field sheet. Every row is checked, against the reference
// lists and against what the database and the sheet's earlier rows hold, before anything is
// stored; the good rows are then stored in one transaction, which makes the visits and samples
// that are missing. A count that is stored already is not stored again, so a second import of
// a sheet adds nothing. A sub-taxon's row fills its sub-taxon count under its taxon's count.
class PlanktonImporter
{
public:
    // The page cache that a connection for an import asks for (64 MB of 8 KB pages).
    static constexpr int pageBuffers = 8192;

    explicit PlanktonImporter(const fb::Attachment& db);
    ~PlanktonImporter();

    // Throws fb::Error when the database fails; nothing is stored then.
    ImportResult run(const QList<FieldSheet::Row>& rows, bool dryRun);

private:
    struct Sample
    {
        int id; // negative until stored
        double depthFrom, depthTo;
        std::optional<double> temperature, salinity, ph;
    };
    struct Count
    {
        int id = 0;   // negative until stored
        int line = 0; // the sheet's line that gives it; 0 for a count in the database or one made
                      // only to hold sub-taxon counts
        std::optional<double> abundance, biomass;
        bool filled() const { return abundance || biomass; }
    };
    struct SampleCounts
    {
        QHash<int, Count> counts;                // by taxon
        QHash<QPair<int, int>, Count> subCounts; // by (taxon, sub-taxon); id is the count's
    };
    struct Planned
    {
        CheckedCount values;
        int visit;
        int sample;
    };

    // Decides what to do with a checked row: store it (true), or not, with `reason` set for a
    // conflict and empty for a count stored already.
    bool plan(const CheckedCount& row, Planned& planned, QString& reason);
    // A row for a count that is held already: false, with `reason` set if the values differ.
    static bool conflict(const Count& held, const CheckedCount& row, QString& reason);
    int visitOf(const CheckedCount& row);
    Sample& sampleOf(int visit, const CheckedCount& row, QString& reason);
    SampleCounts& countsOf(int sample);
    void store(const QList<Planned>& planned, ImportResult& result);

    const fb::Attachment& m_db;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<fb::Statement> m_findVisit, m_findSamples, m_findCounts, m_findSubCounts;
    QHash<QString, int> m_visits;        // "station|letter|date" -> id
    QHash<int, QList<Sample>> m_samples; // by visit id
    QHash<int, SampleCounts> m_counts;   // by sample id
    QHash<int, int> m_stored;            // placeholder -> key given by the database
    int m_nextPlaceholder = -1;
};

} // namespace exchange
