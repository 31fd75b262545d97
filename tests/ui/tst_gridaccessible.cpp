// The grid's accessible tree, as a screen reader reads it from the window down: the titles, the
// cells, and the footer row with the texts it shows ("Total:", sums, counts).

#include "ui_DataFixture.h"
#include "ui_GridData.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <ui/DBGrid.h>
#include <ui/GridFooter.h>

using ui::DBGrid;
using ui::GridColumn;

namespace {

// The first node below `node`, itself included, that has `role`.
QAccessibleInterface* findRole(QAccessibleInterface* node, QAccessible::Role role)
{
    if (!node)
        return nullptr;
    if (node->role() == role)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* found = findRole(node->child(i), role))
            return found;
    return nullptr;
}

QStringList childTexts(QAccessibleInterface* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(QAccessible::Name);
    return texts;
}

} // namespace

class TestGridAccessible : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void footerIsReadFromTheWindowsTree();
    void cellsAndTitlesStayReadable();

private:
    QAccessibleInterface* footer() const;

    std::unique_ptr<DataFixture> m_fixture;
    db::DataSet* m_counts = nullptr;
    std::unique_ptr<QWidget> m_window;
    DBGrid* m_grid = nullptr;
};

void TestGridAccessible::init()
{
    m_fixture = std::make_unique<DataFixture>(countsScript());
    m_counts = countsDataSet(*m_fixture);
    m_counts->open();
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(new QLineEdit(m_window.get()));
    m_grid = new DBGrid(m_window.get());
    m_grid->setDataSource(m_fixture->source(m_counts));
    m_grid->setColumns({
        GridColumn("TAXON_NAME").setFooterText("Total:"),
        GridColumn("ABUNDANCE").setTitle("Abundance, ind./cu.m").setFooterSum(),
        GridColumn("QTY"),
        GridColumn("NOTE").setFooterCount("ID"),
    });
    layout->addWidget(m_grid);
    showActive(m_window.get());
    QTRY_COMPARE(m_grid->footerText(1), QStringLiteral("60.75"));
}

void TestGridAccessible::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

QAccessibleInterface* TestGridAccessible::footer() const
{
    return findRole(QAccessible::queryAccessibleInterface(m_grid), QAccessible::Footer);
}

void TestGridAccessible::footerIsReadFromTheWindowsTree()
{
    QAccessibleInterface* table =
        findRole(QAccessible::queryAccessibleInterface(m_window.get()), QAccessible::Table);
    QVERIFY(table);
    QCOMPARE(table->object(), m_grid);
    QAccessibleInterface* row = findRole(table, QAccessible::Footer);
    QVERIFY2(row, "the grid's tree has no footer");
    QCOMPARE(row->parent()->object(), m_grid);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Total:"));
    QCOMPARE(childTexts(row), (QStringList{"Total:", "60.75", "", "3"}));
    // Each cell is labelled by its column and lies where the footer shows it.
    QAccessibleInterface* sum = row->child(1);
    QCOMPARE(sum->role(), QAccessible::Cell);
    QCOMPARE(sum->text(QAccessible::Description), QStringLiteral("Abundance, ind./cu.m"));
    const QRect shown(m_grid->footer()->mapToGlobal(QPoint(0, 0)), m_grid->footer()->size());
    QVERIFY(shown.contains(sum->rect()));
    QCOMPARE(row->indexOfChild(sum), 1);
    QCOMPARE(table->indexOfChild(row), table->childCount() - 1);

    // The texts follow the data.
    m_counts->setCurrentRow(1);
    m_counts->edit();
    m_counts->field("ABUNDANCE")->setValue(20.1);
    QVERIFY(m_counts->post());
    QTRY_COMPARE(footer()->child(1)->text(QAccessible::Name), QStringLiteral("60.85"));
}

void TestGridAccessible::cellsAndTitlesStayReadable()
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(m_grid);
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 3);
    QCOMPARE(cells->columnCount(), 4);
    QCOMPARE(cells->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("Calanus"));
    QCOMPARE(cells->cellAt(2, 1)->text(QAccessible::Name), QStringLiteral("30.25"));
    QCOMPARE(cells->columnDescription(1), QStringLiteral("Abundance, ind./cu.m"));
    QAccessibleInterface* title = findRole(table, QAccessible::ColumnHeader);
    QVERIFY(title);
    QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Taxon"));

    // The current cell is selected and has the focus.
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_grid->model()->index(2, 3));
    QTRY_COMPARE(m_counts->currentRow(), 2);
    QAccessibleInterface* current = cells->cellAt(2, 3);
    QVERIFY(current->state().selected);
    QVERIFY(current->state().focused);
    QCOMPARE(current->tableCellInterface()->rowIndex(), 2);
    QCOMPARE(current->tableCellInterface()->columnIndex(), 3);
    QCOMPARE(table->child(table->indexOfChild(current)), current);
    const QRect cell(m_grid->viewport()->mapToGlobal(m_grid->visualRect(m_grid->currentIndex()).topLeft()),
                     m_grid->visualRect(m_grid->currentIndex()).size());
    QCOMPARE(current->rect(), cell);
    QCOMPARE(table->childAt(cell.center().x(), cell.center().y()), current);
}

QTEST_MAIN(TestGridAccessible)
#include "tst_gridaccessible.moc"
