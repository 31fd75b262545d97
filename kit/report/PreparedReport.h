#pragma once

#include "Template.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <variant>
#include <vector>

namespace report {

// Finished pages: what to draw where, in millimetres from the paper's top-left corner. They
// hold no reference to the data, so they outlive the datasets that the data links close.

struct TextLine
{
    QString text;
    QPointF baseline; // where the line's baseline starts
};

struct PreparedText
{
    QRectF box;
    TemplateFont font;
    std::vector<TextLine> lines;
    QColor fill; // invalid: none
    FrameEdges frame;
    bool overflows = false; // some text reaches beyond the box and is cut there
};

struct PreparedShape
{
    ShapeKind kind = ShapeKind::Rectangle;
    QRectF box;
    QColor fill;
    double cornerRadius = 0;
};

struct PreparedLine
{
    QPointF from;
    QPointF to;
};

using PreparedItem = std::variant<PreparedText, PreparedShape, PreparedLine>;

// A text that waits for the number of pages: the parts around each place of the number.
struct PendingText
{
    size_t item = 0;
    const TextObject* object = nullptr;
    QPointF origin;
    QStringList parts; // the number goes between each two
};

struct PreparedPage
{
    std::vector<PreparedItem> items; // in drawing order
    std::vector<PendingText> pending;

    // The page's text lines in drawing order, for tests and searches.
    QStringList texts() const;
};

class PreparedReport
{
public:
    PreparedReport(std::shared_ptr<const Template> source, QSizeF pageSize);

    QSizeF pageSize() const { return m_pageSize; }
    const Template& source() const { return *m_source; }

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const PreparedPage& page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    PreparedPage& page(int index) { return m_pages.at(static_cast<size_t>(index)); }
    PreparedPage& addPage();

    // Whether the number of pages has been filled in: the pages are final.
    bool isFinished() const { return m_finished; }
    void setFinished() { m_finished = true; }

private:
    std::shared_ptr<const Template> m_source; // the objects that pending texts refer to
    QSizeF m_pageSize;
    std::vector<PreparedPage> m_pages;
    bool m_finished = false;
};

} // namespace report
