#pragma once

#include "DataCursor.h"
#include "PageComposer.h"
#include "RowSnapshot.h"
#include "TextMeasure.h"

#include <QHash>
#include <memory>
#include <optional>

namespace report {

// Builds a template's pages from its data links. Each row of a master band is read with
// everything below it first (detail and sub-detail rows, as snapshots), so that a band that
// prints only when rows follow can tell, and then laid out. The work goes one master row at a
// time, so that a window can stay responsive between steps. Every data link is closed when
// the report is finished, or when the builder is dropped before.
class ReportBuilder
{
public:
    using Links = QHash<QString, DataCursor*>;

    ReportBuilder(std::shared_ptr<const Template> source, Links links);
    ~ReportBuilder();
    ReportBuilder(const ReportBuilder&) = delete;
    ReportBuilder& operator=(const ReportBuilder&) = delete;

    // Checks that every link the template names is there and starts the first page. Throws
    // report::Error, or what the data throws.
    void start();
    // Builds one row of a master band; false when all rows have been built.
    bool step();
    // Closes the last page, fills in the number of pages and closes the links.
    std::shared_ptr<PreparedReport> finish();
    // All of it at once.
    std::shared_ptr<PreparedReport> build();

    // The pages so far.
    const PreparedReport& report() const { return *m_report; }

private:
    struct BandPlan
    {
        DataCursor* cursor = nullptr;
        const LinkColumns* columns = nullptr;
        std::vector<int> details;
        int footer = -1;
    };
    class Context;

    void plan();
    RowSnapshot capture(int band);
    bool qualifies(int band, const RowSnapshot& row) const;
    void emitRow(int band, const RowSnapshot& row);
    void closeLinks() noexcept;

    std::shared_ptr<const Template> m_source;
    Links m_links;
    QHash<QString, LinkColumns> m_columns;
    std::vector<BandPlan> m_plans; // by band index
    std::unique_ptr<Context> m_context;
    TextMeasure m_measure;
    TextLayout m_layout;
    BandPrinter m_printer;
    std::shared_ptr<PreparedReport> m_report;
    std::unique_ptr<PageComposer> m_composer;

    std::vector<int> m_topBands;
    size_t m_top = 0;
    bool m_walking = false;
    std::optional<RowSnapshot> m_lastTopRow;
    bool m_linksClosed = false;
};

} // namespace report
