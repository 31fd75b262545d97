/*
 * Turns a template and its named data cursors into a PreparedReport. start() checks the links,
 * plan() works out which fields each link must deliver and each data band's detail bands and
 * footer, and then the PageComposer starts. Each step() reads one master row together with every
 * detail row under it into a RowSnapshot, then emitRow() places the band, its details and their
 * footers depth first. Context is the ValueSource those bands read from: a stack of (link,
 * columns, row) frames, with a fallback to the cursor's current row. finish() runs the remaining
 * steps, closes the last page and the links.
 */
#include "ReportBuilder.h"

#include "Error.h"

#include <QtGlobal>

namespace report {

// The values in force while a band prints: the rows of the bands it stands under, innermost
// first, and for links no band walks (a title's chosen row) the link's current row itself.
class ReportBuilder::Context : public ValueSource
{
public:
    explicit Context(const Links& links) : m_links(links) {}

    // A frame holds pointers only, so the link name, columns and row must outlive it until the
    // matching pop(); emitRow and step push their own arguments or members and pop before
    // returning.
    void push(const QString& link, const LinkColumns& columns, const RowSnapshot& row)
    {
        m_frames.push_back({&link, &columns, &row});
    }
    void pop() { m_frames.pop_back(); }

    CellValue cell(const QString& link, const QString& field) const override
    {
        // Searching innermost first lets a nested band's row shadow an outer row of the same link;
        // when a frame's columns lack the field, the search goes on outward.
        for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
            if (*frame->link != link)
                continue;
            const int column = frame->columns->index.value(field, -1);
            if (column >= 0)
                return frame->row->cells[static_cast<size_t>(column)];
        }
        // No frame had the field, so the cursor's current row answers; a link named in the
        // template but absent here is an error.
        DataCursor* cursor = m_links.value(link);
        if (!cursor)
            throw Error(QStringLiteral("The report has no data link %1").arg(link));
        return {cursor->value(field), cursor->displayText(field)};
    }

private:
    struct Frame
    {
        const QString* link;
        const LinkColumns* columns;
        const RowSnapshot* row;
    };
    const Links& m_links;
    std::vector<Frame> m_frames;
};

// m_context holds a reference to m_links, m_layout is built on m_measure and m_printer on
// m_layout, so each relies on the member it uses being declared, and therefore built, before it.
ReportBuilder::ReportBuilder(std::shared_ptr<const Template> source, Links links)
    : m_source(std::move(source)), m_links(std::move(links)), m_context(std::make_unique<Context>(m_links)),
      m_layout(m_measure), m_printer(m_layout),
      m_report(std::make_shared<PreparedReport>(m_source, m_source->page.size))
{}

ReportBuilder::~ReportBuilder()
{
    // Runs when a builder is dropped mid-build as well; if finish() already closed the links, the
    // guard makes this a no-op.
    closeLinks();
}

void ReportBuilder::start()
{
    for (const QString& link : m_source->dataLinks())
        if (!m_links.value(link))
            throw Error(QStringLiteral("The report has no data link %1, which its template %2 uses")
                            .arg(link, m_source->name));
    // Every link is checked before any planning or page work, so a missing link throws before the
    // composer exists.
    plan();
    m_composer = std::make_unique<PageComposer>(*m_source, m_printer, *m_report);
    m_composer->start(*m_context);
}

void ReportBuilder::plan()
{
    for (const Band& band : m_source->bands)
        for (const ReportObject& object : band.objects) {
            const auto* text = std::get_if<TextObject>(&object);
            if (!text)
                continue;
            // The display text is read only for objects without a format.
            const bool display = text->format.isNone();
            if (text->isBound()) {
                // A bound object shows only its field, so its text segments are not scanned.
                m_columns[text->boundLink].add(text->boundField, display);
                continue;
            }
            for (const TextExpression::Segment& segment : text->text.segments())
                if (segment.kind == TextExpression::Segment::Kind::Field)
                    m_columns[segment.link].add(segment.field, display);
        }

    // Every link a band walks has its columns before any is pointed to: the hash may grow.
    for (const Band& band : m_source->bands)
        if (band.isData())
            m_columns[band.dataLink];
    // One plan per band index; non-data bands keep the default plan with a null cursor and no
    // columns.
    m_plans.resize(m_source->bands.size());
    for (size_t i = 0; i < m_source->bands.size(); ++i) {
        const Band& band = m_source->bands[i];
        if (!band.isData())
            continue;
        BandPlan& plan = m_plans[i];
        plan.cursor = m_links.value(band.dataLink);
        // m_columns gets no new keys after this point, so this pointer into the hash stays valid
        // for the builder's lifetime.
        plan.columns = &*m_columns.constFind(band.dataLink);
        plan.details = m_source->detailBands(static_cast<int>(i));
        plan.footer = m_source->footerOf(static_cast<int>(i));
    }
    m_topBands = m_source->topDataBands();
}

RowSnapshot ReportBuilder::capture(int band)
{
    const BandPlan& plan = m_plans[static_cast<size_t>(band)];
    RowSnapshot row;
    // Cells follow names, so cell i of a snapshot is the field named names[i].
    row.cells.reserve(static_cast<size_t>(plan.columns->names.size()));
    for (qsizetype i = 0; i < plan.columns->names.size(); ++i) {
        const QString& name = plan.columns->names[i];
        // Display text is fetched only for columns flagged in needsDisplay; the others keep an
        // empty string.
        row.cells.push_back({plan.cursor->value(name), plan.columns->needsDisplay[static_cast<size_t>(i)]
                                                           ? plan.cursor->displayText(name)
                                                           : QString()});
    }
    // One list per detail band, in the order of plan.details; for example, a master with two
    // detail bands gets two lists, each of which may be empty.
    row.details.resize(plan.details.size());
    for (size_t d = 0; d < plan.details.size(); ++d) {
        const int detail = plan.details[d];
        DataCursor* cursor = m_plans[static_cast<size_t>(detail)].cursor;
        // The detail cursor is walked from its first row for every row of its master, and each
        // child capture walks its own sub-details the same way; rows are kept in snapshots so that
        // printing runs no query again.
        for (cursor->first(); !cursor->eof(); cursor->next()) {
            RowSnapshot child = capture(detail);
            // A child whose band needs detail rows and has none is dropped before the parent is
            // judged.
            if (qualifies(detail, child))
                row.details[d].push_back(std::move(child));
        }
    }
    return row;
}

bool ReportBuilder::qualifies(int band, const RowSnapshot& row) const
{
    if (!m_source->bands[static_cast<size_t>(band)].needsDetailRows)
        return true;
    // One row under any one detail band is enough.
    for (const std::vector<RowSnapshot>& rows : row.details)
        if (!rows.empty())
            return true;
    return false;
}

void ReportBuilder::emitRow(int band, const RowSnapshot& row)
{
    const Band& bandDef = m_source->bands[static_cast<size_t>(band)];
    const BandPlan& plan = m_plans[static_cast<size_t>(band)];
    // The row is pushed before the band is placed, so its objects and everything nested beneath
    // them read this row.
    m_context->push(bandDef.dataLink, *plan.columns, row);
    m_composer->place(bandDef, *m_context);
    for (size_t d = 0; d < plan.details.size(); ++d) {
        const int detail = plan.details[d];
        const std::vector<RowSnapshot>& rows = row.details[d];
        // Child rows are emitted recursively, each followed by its own details and footers, before
        // this detail band's footer.
        for (const RowSnapshot& child : rows)
            emitRow(detail, child);
        const BandPlan& detailPlan = m_plans[static_cast<size_t>(detail)];
        // A detail footer prints only when at least one row printed under this master row and the
        // band has a footer.
        if (rows.empty() || detailPlan.footer < 0)
            continue;
        // A footer sees the last row it closes, as the data stands after the walk.
        const Band& detailBand = m_source->bands[static_cast<size_t>(detail)];
        m_context->push(detailBand.dataLink, *detailPlan.columns, rows.back());
        m_composer->place(m_source->bands[static_cast<size_t>(detailPlan.footer)], *m_context);
        m_context->pop();
    }
    m_context->pop();
}

bool ReportBuilder::step()
{
    if (!m_composer)
        throw Error(QStringLiteral("The report was not started"));
    // m_top indexes m_topBands and m_walking records whether the current master cursor has had
    // first(); together they let each call resume where the last one stopped.
    while (m_top < m_topBands.size()) {
        const int band = m_topBands[m_top];
        const BandPlan& plan = m_plans[static_cast<size_t>(band)];
        if (!m_walking) {
            plan.cursor->first();
            m_walking = true;
        } else {
            plan.cursor->next();
        }
        if (plan.cursor->eof()) {
            // The footer sees the last row that qualified; when none did, it does not print.
            if (m_lastTopRow && plan.footer >= 0) {
                const Band& bandDef = m_source->bands[static_cast<size_t>(band)];
                m_context->push(bandDef.dataLink, *plan.columns, *m_lastTopRow);
                m_composer->place(m_source->bands[static_cast<size_t>(plan.footer)], *m_context);
                m_context->pop();
            }
            m_lastTopRow.reset();
            m_walking = false;
            // An exhausted master band moves straight on to the next master band within the same
            // call, so false comes only after the last band is done.
            ++m_top;
            continue;
        }
        RowSnapshot row = capture(band);
        if (qualifies(band, row)) {
            emitRow(band, row);
            // Kept only so the footer can read it when the cursor runs out.
            m_lastTopRow = std::move(row);
        }
        // True even for a row that didn't qualify, so a step may add nothing to the pages.
        return true;
    }
    return false;
}

std::shared_ptr<PreparedReport> ReportBuilder::finish()
{
    if (!m_composer)
        throw Error(QStringLiteral("The report was not started"));
    // Any rows that step() has not yet built are built here, so calling finish() after some or no
    // steps gives the same pages.
    while (step()) {
    }
    // The composer finishes before the links close, so values it reads through the context can
    // still reach open cursors.
    m_composer->finish(*m_context);
    closeLinks();
    return m_report;
}

std::shared_ptr<PreparedReport> ReportBuilder::build()
{
    start();
    return finish();
}

void ReportBuilder::closeLinks() noexcept
{
    if (m_linksClosed)
        return;
    m_linksClosed = true;
    // Each cursor is closed once; null entries in the hash are skipped.
    for (DataCursor* cursor : std::as_const(m_links)) {
        if (!cursor)
            continue;
        try {
            cursor->close();
        } catch (const std::exception& error) {
            // Closing only drops a cursor; the report's own error, if any, is the one to show.
            qWarning("Closing a report's data failed: %s", error.what());
        }
    }
}

} // namespace report
