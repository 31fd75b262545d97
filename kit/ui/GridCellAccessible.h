#pragma once

#include <QAccessible>
#include <QPointer>

namespace ui {

class DBGrid;

// One cell of a DBGrid as assistive technology reads it: a column title, a row's indicator
// cell, a cell of the rows or a footer cell. It holds no copy of anything: it reads the grid by
// its position each time it is asked. Made and owned by the grid's GridAccessible.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    enum class Kind
    {
        Corner, // above the indicator column
        Title,
        RowMark,
        Data,
        Footer,
    };

    GridCellAccessible(DBGrid* grid, Kind kind, int row, int column);

    Kind kind() const { return m_kind; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // As a cell of the rows (the others answer only as interfaces).
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    QModelIndex modelIndex() const;
    QString title() const;

    QPointer<DBGrid> m_grid;
    Kind m_kind;
    int m_row;
    int m_column;
};

} // namespace ui
