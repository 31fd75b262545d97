// The "Plankton" box of the zooplankton page: the counts grid with its taxon drop-down and
// footer sums, and the details panel that the user sizes and closes.

#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainWindowFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <db/NumberFormat.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>
#include <ui/SizePanel.h>

namespace {

// Column indexes of the plankton grid, used both for footerText and to step the current cell in
// openEditor.
enum Column
{
    TaxonColumn,
    AbundanceColumn,
    BiomassColumn
};

} // namespace

// Each test gets a new main window whose plankton grid already has rows.
class TestZooPlankton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void footersFollowInsertChangeAndDelete();
    void detailsPanelLimitAndHotSpot();

private:
    // The footer sums as the stored counts of the current sample give them.
    [[nodiscard]] bool expectFooters(const QVariant& sample);
    // Opens the in-place editor of the current row's cell in `column`.
    QWidget* openEditor(int column);

    std::unique_ptr<MainWindowFixture> m_fixture;
    TMainDataModule* m = nullptr;
    ui::DBGrid* m_grid = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
};

void TestZooPlankton::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    QString error;
    QVERIFY2(m_fixture->open(&error), qPrintable(error));
    m = m_fixture->module();
    m_grid = m_fixture->find<ui::DBGrid>("dbgPlankton1");
    m_navigator = m_fixture->find<ui::DBNavigator>("dbnPlankton1");
    QVERIFY(m_grid && m_navigator);
    QTRY_VERIFY(m->dtsPlankton->isActive() && m->dtsPlankton->recordCount() > 0);
}

void TestZooPlankton::cleanup()
{
    m_fixture.reset();
}

bool TestZooPlankton::expectFooters(const QVariant& sample)
{
    // An aggregate without GROUP BY always returns one row, so sums.at(0) exists. COALESCE turns
    // the NULL sums of a sample without counts into 0.
    const QList<QVariantList> sums = m_fixture->storedRows(
        QStringLiteral(
            "SELECT COALESCE(SUM(ABUNDANCE), 0), COALESCE(SUM(BIOMASS), 0) FROM PLANKTON WHERE SAMPLE = ?"),
        {sample});
    HELPER_COMPARE(m_grid->footerText(TaxonColumn), QStringLiteral("Total:"));
    // "0.###" keeps at most three decimals, so a stored 100.25 must show as "100.25".
    const QString abundance = db::formatFloat(sums.at(0).at(0).toDouble(), QStringLiteral("0.###"));
    const QString biomass = db::formatFloat(sums.at(0).at(1).toDouble(), QStringLiteral("0.###"));
    // Polled, because the footer can change after the post has returned.
    HELPER_TRY_VERIFY(m_grid->footerText(AbundanceColumn) == abundance);
    HELPER_TRY_VERIFY(m_grid->footerText(BiomassColumn) == biomass);
    return true;
}

QWidget* TestZooPlankton::openEditor(int column)
{
    // Home goes to column 0 of the current row, and each Right adds one column.
    QTest::keyClick(m_grid, Qt::Key_Home);
    for (int i = 0; i < column; ++i)
        QTest::keyClick(m_grid, Qt::Key_Right);
    // If the grid did not land on the column, callers get nullptr instead of an editor for another
    // cell.
    if (m_grid->currentIndex().column() != column)
        return nullptr;
    QTest::keyClick(m_grid, Qt::Key_F2);
    return m_grid->cellEditor();
}

void TestZooPlankton::footersFollowInsertChangeAndDelete()
{
    QVERIFY(m_fixture->setEditMode(true));
    const QVariant sample = m->dtsSamples1->field(QStringLiteral("ID"))->value();
    // This waits until the plankton data set's ID parameter follows the current sample, so the
    // grid and the footers show that sample's counts.
    QTRY_COMPARE(m->dtsPlankton->paramValue(QStringLiteral("ID")).toLongLong(), sample.toLongLong());
    QVERIFY(expectFooters(sample));

    // A taxon without sub-taxa that the sample hasn't counted yet.
    const QList<QVariantList> free = m_fixture->storedRows(
        QStringLiteral("SELECT FIRST 1 T.ID, T.TAXON FROM TAXONS_P T WHERE T.PARENT IS NULL "
                       "AND NOT EXISTS (SELECT 1 FROM TAXONS_P C WHERE C.PARENT = T.ID) "
                       "AND NOT EXISTS (SELECT 1 FROM PLANKTON P WHERE P.SAMPLE = ? AND P.TAXON = T.ID) "
                       "ORDER BY T.TAXON DESC"),
        {sample});
    // The query asks for a top-level taxon with no children that the sample has not counted yet.
    // FIRST 1 allows at most one row, and the test needs exactly one.
    QCOMPARE(free.size(), 1);
    const int taxon = free.at(0).at(0).toInt();
    const QString taxonName = free.at(0).at(1).toString();

    // Insert: the taxon chosen from the drop-down, an abundance typed.
    QVERIFY(clickCell(m_grid, 0, AbundanceColumn));
    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Insert));
    QCOMPARE(m->dtsPlankton->state(), db::DataSetState::Insert);
    auto* combo = qobject_cast<QComboBox*>(openEditor(TaxonColumn));
    QVERIFY(combo);
    // The drop-down lists 15 items before it scrolls.
    QCOMPARE(combo->maxVisibleItems(), 15);
    const int item = combo->findText(taxonName);
    QVERIFY(item >= 0);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex choice = list->model()->index(item, 0);
    // The item is scrolled into view first, because its visual rect is clicked and it may lie
    // outside the viewport.
    list->scrollTo(choice);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(choice).center());
    // Choosing the name stores the taxon's ID in TAXON, while TAXON_NAME shows the name.
    QTRY_COMPARE(m->dtsPlankton->field(QStringLiteral("TAXON"))->value().toInt(), taxon);
    QCOMPARE(m->dtsPlankton->field(QStringLiteral("TAXON_NAME"))->displayText(), taxonName);

    auto* abundance = qobject_cast<QLineEdit*>(openEditor(AbundanceColumn));
    QVERIFY(abundance);
    // Select all, so that the typed value replaces whatever the editor already holds.
    abundance->selectAll();
    QTest::keyClicks(abundance, QStringLiteral("100.25"));
    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Post));
    QCOMPARE(m->dtsPlankton->state(), db::DataSetState::Browse);
    const QString rowSql = QStringLiteral("SELECT ABUNDANCE FROM PLANKTON WHERE SAMPLE = ? AND TAXON = ?");
    // An exact comparison is sound here: 100.25 is 100 + 1/4, which a double holds exactly.
    QCOMPARE(m_fixture->stored(rowSql, {sample, taxon}).toDouble(), 100.25);
    QCOMPARE(m_grid->model()->index(m->dtsPlankton->currentRow(), TaxonColumn).data().toString(), taxonName);
    QVERIFY(expectFooters(sample));

    // Change.
    abundance = qobject_cast<QLineEdit*>(openEditor(AbundanceColumn));
    QVERIFY(abundance);
    abundance->selectAll();
    // 2500 replaces 100.25 in the same row, so the abundance footer changes by 2399.75.
    QTest::keyClicks(abundance, QStringLiteral("2500"));
    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Post));
    QCOMPARE(m_fixture->stored(rowSql, {sample, taxon}).toDouble(), 2500.0);
    QVERIFY(expectFooters(sample));

    // Deletion with Ctrl+Delete, after the question.
    ModalHandler confirm([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        // Confirming with Ok is what lets the deletion go ahead.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY2(confirm.done(), qPrintable(confirm.failure()));
    // Once the row is deleted, the query finds no row, and stored() gives a null value.
    QVERIFY(m_fixture->stored(rowSql, {sample, taxon}).isNull());
    QVERIFY(expectFooters(sample));
}

void TestZooPlankton::detailsPanelLimitAndHotSpot()
{
    auto* box = m_fixture->find<QGroupBox>("GroupBox4");
    auto* panel = m_fixture->find<ui::SizePanel>("RzSizePanel1");
    QVERIFY(box && panel);
    // The panel's height before any drag.
    QCOMPARE(panel->height(), 136);
    // Integer division: a box 401 pixels high gives a limit of 200.
    const int limit = box->height() / 2;
    const int bottom = panel->geometry().bottom();
    // A point at x = 10, halfway across the size bar at the panel's top; it must lie outside the
    // hot spot, so that pressing there starts a drag.
    const QPoint onBar(10, panel->sizeBarWidth() / 2);
    QVERIFY(!panel->hotSpotRect().contains(onBar));

    // Dragged far up, the panel stops at half of the box.
    QTest::mousePress(panel, Qt::LeftButton, {}, onBar);
    // The move goes up by the whole box height, well past the limit.
    QTest::mouseMove(panel, onBar - QPoint(0, box->height()));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, onBar - QPoint(0, box->height()));
    QTRY_COMPARE(panel->height(), limit);
    // The bottom edge stays put, so the panel grows upward.
    QCOMPARE(panel->geometry().bottom(), bottom);
    // QRect::bottom() is top + height − 1, so the grid ends on the pixel just above the panel.
    QTRY_COMPARE(m_grid->geometry().bottom(), panel->geometry().top() - 1);

    // The hot spot closes it down to the bar, then restores it.
    const QPoint hotSpot = panel->hotSpotRect().center();
    QTest::mouseClick(panel, Qt::LeftButton, {}, hotSpot);
    QTRY_COMPARE(panel->height(), panel->sizeBarWidth());
    QCOMPARE(panel->geometry().bottom(), bottom);
    QTRY_COMPARE(m_grid->geometry().bottom(), panel->geometry().top() - 1);
    // The second click brings back the height from before the collapse, which is the limit, not
    // 136.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->hotSpotRect().center());
    QTRY_COMPARE(panel->height(), limit);
}

QTEST_MAIN(TestZooPlankton)
#include "tst_zooplankton.moc"
