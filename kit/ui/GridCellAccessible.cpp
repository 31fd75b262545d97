/*
 * Answers accessibility queries for one DBGrid cell by reading the grid live each time: its model,
 * its title and indicator headers, its viewport and its footer. isValid checks the stored row and
 * column against the model's current counts. A cell whose row or column has since gone away
 * therefore reports empty text, an empty rectangle and the invalid state. The grid is held through
 * a QPointer, so queries that check m_grid survive the grid's deletion. A data cell finds its
 * header cells through GridAccessible::cell.
 */
#include "GridCellAccessible.h"

#include "DBGrid.h"
#include "GridAccessible.h"
#include "GridFooter.h"
#include "GridIndicatorHeader.h"
#include "GridModel.h"
#include "GridTitleHeader.h"

#include <QWindow>

namespace ui {

namespace {

// A widget's rectangle on the screen.
QRect onScreen(const QWidget* widget, const QRect& local)
{
    // Only the top-left corner is mapped to global coordinates; the size carries over unchanged.
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

} // namespace

GridCellAccessible::GridCellAccessible(DBGrid* grid, Kind kind, int row, int column)
    : m_grid(grid), m_kind(kind), m_row(row), m_column(column)
{}

// Only upper bounds are checked, so the -1 that header cells keep for their unused coordinate
// passes. Example: with 3 columns, a Title cell at column 3 turns invalid once a column is
// removed, while a Corner stays valid as long as the grid lives.
bool GridCellAccessible::isValid() const
{
    if (!m_grid)
        return false;
    const int rows = m_grid->gridModel()->rowCount();
    const int columns = m_grid->gridModel()->columnCount();
    switch (m_kind) {
    case Kind::Corner:
        return true;
    case Kind::Title:
    case Kind::Footer:
        return m_column < columns;
    case Kind::RowMark:
        return m_row < rows;
    case Kind::Data:
        return m_row < rows && m_column < columns;
    }
    return false;
}

QWindow* GridCellAccessible::window() const
{
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

QAccessibleInterface* GridCellAccessible::parent() const
{
    if (!m_grid)
        return nullptr;
    // Footer cells report the footer widget's interface as their parent; every other kind reports
    // the grid's.
    return QAccessible::queryAccessibleInterface(
        m_kind == Kind::Footer ? static_cast<QObject*>(m_grid->footer()) : m_grid.data());
}

QModelIndex GridCellAccessible::modelIndex() const
{
    return m_grid ? m_grid->gridModel()->index(m_row, m_column) : QModelIndex();
}

QString GridCellAccessible::title() const
{
    return m_grid->gridModel()->headerData(m_column, Qt::Horizontal).toString();
}

QString GridCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    // For data and footer cells, Description gives the column title so a reader can name the
    // value's column. Any text kind other than Name and Description is empty.
    if (t == QAccessible::Description && (m_kind == Kind::Footer || m_kind == Kind::Data))
        return title();
    if (t != QAccessible::Name)
        return {};
    switch (m_kind) {
    case Kind::Title:
        return title();
    case Kind::Data:
        return modelIndex().data().toString();
    case Kind::Footer:
        return m_grid->footerText(m_column);
    default:
        return {};
    }
}

QRect GridCellAccessible::rect() const
{
    if (!isValid())
        return {};
    const QHeaderView* titles = m_grid->titleHeader();
    const QHeaderView* marks = m_grid->indicator();
    switch (m_kind) {
    case Kind::Corner:
        // The corner is where the indicator column meets the title row: the indicator's x and
        // width with the title header's y and height, mapped from the grid.
        return onScreen(m_grid, QRect(marks->x(), titles->y(), marks->width(), titles->height()));
    case Kind::Title:
        // sectionViewportPosition follows horizontal scrolling, so a scrolled-off column gets a
        // rectangle outside the header.
        return onScreen(titles, QRect(titles->sectionViewportPosition(m_column), 0,
                                      titles->sectionSize(m_column), titles->height()));
    case Kind::RowMark:
        return onScreen(marks, QRect(0, marks->sectionViewportPosition(m_row), marks->width(),
                                     marks->sectionSize(m_row)));
    case Kind::Data:
        return onScreen(m_grid->viewport(), m_grid->visualRect(modelIndex()));
    case Kind::Footer: {
        // The footer lines its cells up with the titles.
        const GridFooter* footer = m_grid->footer();
        // Only the title section's horizontal extent is used (hence height 1). The vertical extent
        // comes from the footer, and the result is clipped to the footer, so a partly scrolled
        // column reports its visible part and a fully hidden one an empty rectangle.
        const QRect title = onScreen(
            titles, QRect(titles->sectionViewportPosition(m_column), 0, titles->sectionSize(m_column), 1));
        const QRect row = onScreen(footer, footer->rect());
        return QRect(title.x(), row.y(), title.width(), row.height()) & row;
    }
    }
    return {};
}

QAccessible::Role GridCellAccessible::role() const
{
    switch (m_kind) {
    case Kind::Corner:
        return QAccessible::Pane;
    case Kind::Title:
        return QAccessible::ColumnHeader;
    case Kind::RowMark:
        return QAccessible::RowHeader;
    case Kind::Data:
    case Kind::Footer:
        return QAccessible::Cell;
    }
    return QAccessible::Cell;
}

QAccessible::State GridCellAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const QWidget* area = m_kind == Kind::Footer ? static_cast<const QWidget*>(m_grid->footer()) : m_grid;
    // The area is the footer for footer cells and the grid otherwise. The cell is invisible when
    // that area is hidden or the cell's rectangle misses it, as for a column scrolled out of view.
    if (!area->isVisible() || !rect().intersects(onScreen(area, area->rect())))
        s.invisible = true;
    // Only data cells take selection, focus and editing; corner, header and footer cells are
    // always read-only.
    if (m_kind != Kind::Data) {
        s.readOnly = true;
        return s;
    }
    const QModelIndex index = modelIndex();
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    // Focus needs both the current index and keyboard focus on the grid, so the current cell of an
    // unfocused grid isn't reported focused.
    s.focused = index == m_grid->currentIndex() && m_grid->hasFocus();
    s.readOnly = !(m_grid->gridModel()->flags(index) & Qt::ItemIsEditable);
    return s;
}

void* GridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface && m_kind == Kind::Data)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool GridCellAccessible::isSelected() const
{
    return m_grid && m_kind == Kind::Data && m_grid->selectionModel()->isSelected(modelIndex());
}

QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const
{
    GridAccessible* grid = GridAccessible::of(m_grid);
    // A title cell is asked for with row -1 and a row mark with column -1. When the grid has no
    // GridAccessible, the list is empty.
    return grid ? QList<QAccessibleInterface*>{grid->cell(Kind::Title, -1, m_column)}
                : QList<QAccessibleInterface*>();
}

QList<QAccessibleInterface*> GridCellAccessible::rowHeaderCells() const
{
    GridAccessible* grid = GridAccessible::of(m_grid);
    return grid ? QList<QAccessibleInterface*>{grid->cell(Kind::RowMark, m_row, -1)}
                : QList<QAccessibleInterface*>();
}

QAccessibleInterface* GridCellAccessible::table() const
{
    return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
}

} // namespace ui
