#pragma once

#include <QVariantList>
#include <fb/Attachment.h>
#include <fb/Transaction.h>
#include <memory>

class TMainDataModule;

// The report by stations' three statements alone, taken from the data module and prepared once
// on a connection of their own: the stations, then the visits and layers of each, then the taxa
// of each visit and layer, walked as the report's data links walk them. The floor any report on
// them can reach.
class ReportWalk
{
public:
    explicit ReportWalk(const TMainDataModule& module);
    ~ReportWalk();

    // Every station number, the season's months; returns the selections run.
    int walk(int month1, int month2);

private:
    class Statement;

    fb::Attachment m_db;
    fb::Transaction m_transaction;
    std::unique_ptr<Statement> m_stations;
    std::unique_ptr<Statement> m_visits;
    std::unique_ptr<Statement> m_taxa;
};
