// What the read-only display controls add: a grid's font colour by row, a text that sizes itself.
#include "ui_ItemsData.h"

#include <QVBoxLayout>
#include <QtTest>
#include <db/Field.h>
#include <ui/DBGrid.h>
#include <ui/DBText.h>

class TestDisplayControls : public QObject
{
    Q_OBJECT

private slots:
    void gridFontColourByRow();
    void autoSizeTextTakesTheSizeOfItsText();
};

void TestDisplayControls::gridFontColourByRow()
{
    DataFixture fixture(itemsScript());
    db::DataSet* items = itemsDataSet(fixture);
    items->open();
    ui::DBGrid grid;
    grid.setDataSource(fixture.source(items));
    grid.resize(300, 200);
    // No colour function is set yet, so the grid gives no foreground colour of its own.
    QCOMPARE(grid.model()->index(0, 0).data(Qt::ForegroundRole), QVariant()); // the grid's own
    // Rows without a date grey, the others blue: read from each row, the dataset stays put.
    const db::Field* day = items->field(QStringLiteral("DAY_"));
    // The function reads DAY_ by row number, so colouring a row never moves the current record.
    grid.setRowFontColor([day](int row) { return day->isNull(row) ? QColor(Qt::gray) : QColor(Qt::blue); });
    // A current row other than 0 shows the colours don't depend on which row is current.
    items->setCurrentRow(1);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Rows 0 and 1 have a date and are blue; row 2 has none and is grey.
    const QList<QColor> expected{Qt::blue, Qt::blue, Qt::gray};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            QCOMPARE(grid.model()->index(row, column).data(Qt::ForegroundRole).value<QColor>(),
                     expected[row]);
    QCOMPARE(items->currentRow(), 1);
}

void TestDisplayControls::autoSizeTextTakesTheSizeOfItsText()
{
    DataFixture fixture(itemsScript());
    db::DataSet* items = itemsDataSet(fixture);
    items->open();
    QWidget window;
    auto* sized = new ui::DBText(&window);
    auto* fixed = new ui::DBText(&window);
    for (ui::DBText* text : {sized, fixed}) {
        text->setDataSource(fixture.source(items));
        text->setDataField(QStringLiteral("NAME"));
        // Both start at 30 by 13; only the auto-sized one follows its text.
        text->resize(30, 13);
    }
    sized->setAutoSize(true);
    // Width taken for the text "one", to compare with the longer "three".
    const int one = sized->width(); // "one"
    QCOMPARE(sized->size(), sized->sizeHint());
    items->setCurrentRow(2); // "three"
    QCOMPARE(sized->text(), QStringLiteral("three"));
    QCOMPARE(sized->size(), sized->sizeHint());
    QVERIFY(sized->width() > one);
    // Without auto size the label keeps the size it was given.
    QCOMPARE(fixed->size(), QSize(30, 13));
}

QTEST_MAIN(TestDisplayControls)
#include "tst_displaycontrols.moc"
