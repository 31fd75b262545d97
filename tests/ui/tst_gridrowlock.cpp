// Typing into a grid cell of a row that another connection has locked: one error box for the
// failed start of the edit, however many keys follow, the typed text kept in the open cell
// until the user gives it up with Esc, and no crash after the box.

#include "ui_DataFixture.h"
#include "ui_GridData.h"
#include "ui_MessageBoxes.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <fb/Statement.h>
#include <fb/Transaction.h>
#include <ui/DBGrid.h>

using ui::DBGrid;
using ui::GridColumn;

class TestGridRowLock : public QObject
{
    Q_OBJECT

private slots:
    void lockedRowKeepsTheTypedText();
};

void TestGridRowLock::lockedRowKeepsTheTypedText()
{
    DataFixture fixture(countsScript());
    db::DataSet* counts = countsDataSet(fixture);
    counts->setOptions(db::Option::ProtectedEdit);
    counts->open();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new DBGrid(&window);
    grid->setDataSource(fixture.source(counts));
    grid->setColumns({GridColumn("NOTE"), GridColumn("QTY")});
    grid->setRowSelect(false);
    layout->addWidget(grid);
    // Nothing connected to errorOccurred: the grid shows its own error box.
    showActive(&window);
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTRY_COMPARE(counts->currentRow(), 1);
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());

    // Another user has begun to edit the same row: their row lock holds it.
    fb::Attachment other = fb::Attachment::attach(fixture.params());
    auto otherEdit = std::make_unique<fb::Transaction>(other);
    fb::Statement(other, *otherEdit, "UPDATE COUNTS SET QTY = QTY WHERE ID = 2").execute(*otherEdit);
    const auto release = qScopeGuard([&] {
        otherEdit.reset();
        other.detach();
    });

    MessageBoxes boxes;
    auto editor = [grid] { return qobject_cast<QLineEdit*>(grid->cellEditor()); };
    QTest::keyClick(grid, '5');
    QTRY_COMPARE(boxes.count(), 1);
    QVERIFY2(boxes.texts().first().contains("lock", Qt::CaseInsensitive), qPrintable(boxes.texts().first()));
    QVERIFY(MessageBoxes::settle());
    showActive(&window);
    QVERIFY(editor());
    QCOMPARE(editor()->text(), QStringLiteral("5"));
    QCOMPARE(counts->state(), db::DataSetState::Browse);

    // More keys: no more boxes, the text grows.
    QTest::keyClicks(editor(), "67");
    QVERIFY(MessageBoxes::settle());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(editor()->text(), QStringLiteral("567"));

    // Enter tries to start the edit again: one box for it, and the text stays.
    QTest::keyClick(editor(), Qt::Key_Return);
    QTRY_COMPARE(boxes.count(), 2);
    QVERIFY(MessageBoxes::settle());
    showActive(&window);
    QVERIFY(editor());
    QCOMPARE(editor()->text(), QStringLiteral("567"));

    // The user gives it up.
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_VERIFY(!editor());
    QCOMPARE(counts->state(), db::DataSetState::Browse);
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("2"));
    QCOMPARE(fixture.stored("SELECT QTY FROM COUNTS WHERE ID = 2").toInt(), 2);
    QCOMPARE(boxes.count(), 2);
}

QTEST_MAIN(TestGridRowLock)
#include "tst_gridrowlock.moc"
