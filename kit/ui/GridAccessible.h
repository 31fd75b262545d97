#pragma once

#include "GridCellAccessible.h"

#include <QAccessibleWidget>
#include <QHash>

namespace ui {

class DBGrid;

// A DBGrid as assistive technology reads it: a table of the titles and the rows' cells,
// numbered as Qt's item views number them in their events (the title row first, each row led by
// its indicator cell), and, as the last child, the footer row with the texts it shows. Qt's own
// table interface can't be extended by a child of the grid, so the grid has one of its own.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(DBGrid* grid);

    // The grid's interface; nullptr without a grid.
    static GridAccessible* of(DBGrid* grid);
    // Makes the grid and its footer use these interfaces (once per application).
    static void install();

    // One cell, made on first use and kept until the model changes its rows or columns.
    QAccessibleInterface* cell(GridCellAccessible::Kind kind, int row, int column) const;

    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    // The current row is the grid's selection: selecting a row makes it current, as a click does.
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

protected:
    ~GridAccessible() override;

private:
    DBGrid* grid() const;
    bool hasFooter() const;
    void clearCells();

    mutable QHash<qint64, QAccessible::Id> m_cells;
};

} // namespace ui
