// The "Samples" box of the zooplankton page: the tree follows the visits and the samples of a
// visit, the card follows the tree, and the box's leave rule.

#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainWindowFixture.h"
#include "SampleTree.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/DBEdit.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>
#include <ui/DBTreeModel.h>
#include <ui/DBTreeView.h>

namespace {

// The layer text the tree shows for two depths as stored.
QString horizon(const QVariant& depth0, const QVariant& depth1)
{
    auto text = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("?") : QString::number(v.toDouble(), 'g', 15);
    };
    // Joins both depths and keeps at most the first 15 characters. "0 - 12.5 m" (10 characters)
    // passes whole, while "123.25 - 456.75 m" (17) becomes "123.25 - 456.75".
    return QStringLiteral("%1 - %2 m").arg(text(depth0), text(depth1)).left(15);
}

// Counts the rebuilds the data module asks for and passes them on to the page's tree.
class CountingTree : public SampleTree
{
public:
    // Holds the page's tree without owning it and forwards every call, so the page keeps working
    // while the wrapper is installed. The wrapped tree must outlive the wrapper.
    explicit CountingTree(SampleTree* inner) : m_inner(inner) {}
    void beginUpdate() override { m_inner->beginUpdate(); }
    void rebuild() override
    {
        // Only rebuild() is counted. beginUpdate() and endUpdate() pass through uncounted, so the
        // count is the number of full rebuilds asked for.
        ++rebuilds;
        m_inner->rebuild();
    }
    void endUpdate() override { m_inner->endUpdate(); }
    int rebuilds = 0;

private:
    SampleTree* m_inner;
};

// Lists the column-0 texts of the direct children of `parent`, one level only. The default invalid
// index gives the top-level nodes.
QStringList nodeTexts(ui::DBTreeView* tree, const QModelIndex& parent = {})
{
    QStringList texts;
    const QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts.append(model->index(row, 0, parent).data().toString());
    return texts;
}

} // namespace

// Each slot runs against a main window freshly opened by init() and dropped by cleanup(), so
// widget and dataset state of one test do not carry into the next.
class TestZooTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stationSwitchRebuildsTheTreeOnce();
    void selectingANodeMovesTheSamples();
    void newVisitGrowsItsTree();
    void leavingTheBoxDiscardsSelectingANodeSaves();
    void refusedSaveShowsTheErrorAndKeepsTheChange();

private:
    // Makes the visit at `row` of the stations grid current and waits until its samples show.
    [[nodiscard]] bool goToVisit(int row);
    // The stored samples of a visit: top-level horizons, and the sub-layer horizons of the first.
    QStringList storedTopLevel(const QVariant& visit) const;
    QStringList storedSubLayers(const QVariant& visit) const;
    // Returns the first stations row other than `other` whose first top-level sample has at least
    // two stored sub-layers, or -1 if there is none.
    int visitRowWithSubLayers(int other) const;

    // Recreated by init() before each test and reset by cleanup(). m, m_stations and m_tree point
    // into it and are valid only while it lives.
    std::unique_ptr<MainWindowFixture> m_fixture;
    // Reassigned whenever the fixture is reopened, since a reopen makes a new module.
    TMainDataModule* m = nullptr;
    ui::DBGrid* m_stations = nullptr;
    ui::DBTreeView* m_tree = nullptr;
};

void TestZooTree::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    QString error;
    // A failed open stops the test with the fixture's own error text, so nothing below runs
    // without a module.
    QVERIFY2(m_fixture->open(&error), qPrintable(error));
    m = m_fixture->module();
    m_stations = m_fixture->find<ui::DBGrid>("dbgStations1");
    m_tree = m_fixture->find<ui::DBTreeView>("DBTreeView1");
    QVERIFY(m_stations && m_tree);
    // Precondition for every test: the stations dataset holds more than two visits.
    QVERIFY(m->dtsStations->recordCount() > 2);
}

void TestZooTree::cleanup()
{
    m_fixture.reset();
}

// Reads from the database rather than the datasets, so the tree is checked against what is stored.
// ORDER BY DEPTH_0, ID is the order the tree is expected to list the nodes in.
QStringList TestZooTree::storedTopLevel(const QVariant& visit) const
{
    QStringList texts;
    for (const QVariantList& r :
         m_fixture->storedRows(QStringLiteral("SELECT DEPTH_0, DEPTH_1 FROM SAMPLES_PL WHERE STATION = ? "
                                              "AND PARENT IS NULL ORDER BY DEPTH_0, ID"),
                               {visit}))
        texts.append(horizon(r.at(0), r.at(1)));
    return texts;
}

// The subquery picks the visit's first top-level sample by the same DEPTH_0, ID order as
// storedTopLevel, which is row 0 of the tree. The outer query lists that sample's children in the
// same order.
QStringList TestZooTree::storedSubLayers(const QVariant& visit) const
{
    QStringList texts;
    for (const QVariantList& r : m_fixture->storedRows(
             QStringLiteral(
                 "SELECT S.DEPTH_0, S.DEPTH_1 FROM SAMPLES_PL S WHERE S.PARENT = (SELECT FIRST 1 T.ID FROM "
                 "SAMPLES_PL T WHERE T.STATION = ? AND T.PARENT IS NULL ORDER BY T.DEPTH_0, T.ID) "
                 "ORDER BY S.DEPTH_0, S.ID"),
             {visit}))
        texts.append(horizon(r.at(0), r.at(1)));
    return texts;
}

// Runs one database query per stations row and skips `other`. Passing -1 skips nothing, because no
// row has index -1.
int TestZooTree::visitRowWithSubLayers(int other) const
{
    const db::Field* id = m->dtsStations->field(QStringLiteral("ID"));
    for (int row = 0; row < m->dtsStations->recordCount(); ++row)
        if (row != other && storedSubLayers(id->value(row)).size() >= 2)
            return row;
    return -1;
}

bool TestZooTree::goToVisit(int row)
{
    // The waits run in order: the grid row becomes current, then the samples dataset is active
    // with its ID parameter set to this visit, then the tree shows that visit's stored top-level
    // samples. Checking the tree before the samples follow would compare it against the previous
    // visit.
    HELPER_VERIFY(clickCell(m_stations, row, 1));
    const QVariant visit = m->dtsStations->field(QStringLiteral("ID"))->value(row);
    HELPER_TRY_VERIFY(m->dtsStations->currentRow() == row);
    HELPER_TRY_VERIFY(m->dtsSamples1->isActive() &&
                      m->dtsSamples1->paramValue(QStringLiteral("ID")).toLongLong() == visit.toLongLong());
    const QStringList stored = storedTopLevel(visit);
    HELPER_TRY_VERIFY(nodeTexts(m_tree) == stored);
    return true;
}

void TestZooTree::stationSwitchRebuildsTheTreeOnce()
{
    // `first` is the visit current right after opening. `target` is a different visit with at
    // least two sub-layers, so the switch always changes the tree.
    const int first = m->dtsStations->currentRow();
    const int target = visitRowWithSubLayers(first);
    QVERIFY2(target >= 0, "the demo season has no visit with two sub-layers");
    const QVariant firstVisit = m->dtsStations->field(QStringLiteral("ID"))->value(first);
    const QVariant visit = m->dtsStations->field(QStringLiteral("ID"))->value(target);
    // Before the tree is swapped, the page shows the first visit's samples, so the rebuild count
    // below starts from a settled tree.
    QCOMPARE(nodeTexts(m_tree), storedTopLevel(firstVisit));

    SampleTree* pageTree = m->sampleTree();
    QVERIFY(pageTree);
    CountingTree counting(pageTree);
    // From here on the module talks to the wrapper, which counts rebuilds and forwards them to the
    // page's tree.
    m->setSampleTree(&counting);
    // Declared after `counting`, so the guard is destroyed first. The module gets its own tree
    // back before the wrapper dies, even when a failing check returns early.
    const auto restore = qScopeGuard([&] { m->setSampleTree(pageTree); });

    QVERIFY(goToVisit(target));
    // Switching the visit must ask for exactly one rebuild.
    QTRY_COMPARE(counting.rebuilds, 1);
    // The rest of the chain (counts, sub-taxon counts) follows the sample the rebuild made
    // current; none of it may rebuild the tree again.
    const auto follows = [](db::DataSet* detail, db::DataSet* master) {
        return detail->isActive() && detail->paramValue(QStringLiteral("ID")).toLongLong() ==
                                         master->field(QStringLiteral("ID"))->value().toLongLong();
    };
    // Waits for the whole chain to settle. Details are checked only when plankton has rows, since
    // an empty plankton set has no current ID to follow.
    QTRY_VERIFY(follows(m->dtsPlankton, m->dtsSamples1) &&
                (m->dtsPlankton->isEmpty() || follows(m->dtsDetails, m->dtsPlankton)));
    QCOMPARE(counting.rebuilds, 1);

    // The top-level sample is current, expanded at once with all its sub-layers.
    const QModelIndex top = m_tree->model()->index(0, 0);
    QCOMPARE(m_tree->currentIndex(), top);
    QVERIFY(m_tree->isExpanded(top));
    QCOMPARE(nodeTexts(m_tree, top), storedSubLayers(visit));
    // Sub-layers have no children of their own.
    for (int row = 0; row < m_tree->model()->rowCount(top); ++row)
        QCOMPARE(m_tree->model()->rowCount(m_tree->model()->index(row, 0, top)), 0);

    // Going back is a second switch and must add exactly one more rebuild.
    QVERIFY(goToVisit(first));
    QTRY_COMPARE(counting.rebuilds, 2);
    QCOMPARE(nodeTexts(m_tree), storedTopLevel(firstVisit));
}

void TestZooTree::selectingANodeMovesTheSamples()
{
    // Passing -1 lets any visit qualify, including the current one.
    const int target = visitRowWithSubLayers(-1);
    QVERIFY(target >= 0);
    QVERIFY(goToVisit(target));
    const QModelIndex top = m_tree->model()->index(0, 0);
    // This test needs exactly two sub-layers under the first top-level sample.
    QTRY_COMPARE(m_tree->model()->rowCount(top), 2);

    const QModelIndex second = m_tree->model()->index(1, 0, top);
    // The node's key is its sample ID. It is read from the tree model before the click so it can
    // be compared with the dataset afterwards.
    const QVariant secondKey = m_tree->treeModel()->keyOf(second);
    QVERIFY(clickNode(m_tree, second));
    QTRY_COMPARE(m->dtsSamples1->field(QStringLiteral("ID"))->value().toLongLong(), secondKey.toLongLong());
    auto* from = m_fixture->find<ui::DBEdit>("edtFrom");
    auto* to = m_fixture->find<ui::DBEdit>("edtTo");
    QVERIFY(from && to);
    const QList<QVariantList> depths = m_fixture->storedRows(
        QStringLiteral("SELECT DEPTH_0, DEPTH_1 FROM SAMPLES_PL WHERE ID = ?"), {secondKey});
    // The depth edit shows the field's formatted display text, not the bare number. The node shows
    // the horizon text built from the stored depths.
    QCOMPARE(from->text(), m->dtsSamples1->field(QStringLiteral("DEPTH_0"))->displayText());
    QCOMPARE(horizon(depths.at(0).at(0), depths.at(0).at(1)), m_tree->model()->data(second).toString());
    QVERIFY(from->text().endsWith(QStringLiteral("\u043C"))); // the Cyrillic metre of the format
    // The counts below follow the sample.
    QTRY_COMPARE(m->dtsPlankton->paramValue(QStringLiteral("ID")).toLongLong(), secondKey.toLongLong());
    // The plankton grid holds exactly the stored PLANKTON rows of the selected sub-layer.
    QTRY_COMPARE(
        m->dtsPlankton->recordCount(),
        m_fixture->stored(QStringLiteral("SELECT COUNT(*) FROM PLANKTON WHERE SAMPLE = ?"), {secondKey})
            .toInt());

    // Collapsed by hand, the top-level sample opens again with its sub-layers when selected.
    m_tree->collapse(top);
    // Clicking a collapsed top-level node makes it current and expands it again, showing both
    // sub-layers.
    QVERIFY(!m_tree->isExpanded(top));
    QVERIFY(clickNode(m_tree, top));
    QTRY_COMPARE(m->dtsSamples1->field(QStringLiteral("ID"))->value().toLongLong(),
                 m_tree->treeModel()->keyOf(top).toLongLong());
    QVERIFY(m_tree->isExpanded(top));
    QCOMPARE(m_tree->model()->rowCount(top), 2);
}

void TestZooTree::newVisitGrowsItsTree()
{
    // Edit mode must be on before the navigators can insert.
    QVERIFY(m_fixture->setEditMode(true));
    auto* stationsNavigator = m_fixture->find<ui::DBNavigator>("dbnStations1");
    auto* samplesNavigator = m_fixture->find<ui::DBNavigator>("dbnSamples1");
    auto* from = m_fixture->find<ui::DBEdit>("edtFrom");
    auto* to = m_fixture->find<ui::DBEdit>("edtTo");

    // A new visit, through the station dialog, saved.
    QVERIFY(clickCell(m_stations, 0, 1));
    // The handler must exist before Insert is clicked, since the station dialog opens modally from
    // that click. It types station 91 into edtNo and presses BitBtn1.
    ModalHandler dialog([](QWidget* modal) {
        QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("edtNo")), QStringLiteral("91"));
        QTest::mouseClick(modal->findChild<QWidget*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    QVERIFY(clickButton(stationsNavigator, ui::DBNavigator::Insert));
    QVERIFY2(dialog.done(), qPrintable(dialog.failure()));
    // After the dialog closes, the new visit is still being inserted. Only Post stores it.
    QCOMPARE(m->dtsStations->state(), db::DataSetState::Insert);
    QVERIFY(clickButton(stationsNavigator, ui::DBNavigator::Post));
    QCOMPARE(m->dtsStations->state(), db::DataSetState::Browse);
    const QVariant visit = m->dtsStations->field(QStringLiteral("ID"))->value();
    // The number typed in the dialog is stored as STATION of the new row.
    QCOMPARE(
        m_fixture->stored(QStringLiteral("SELECT STATION FROM STATIONS_P WHERE ID = ?"), {visit}).toInt(),
        91);
    QTRY_VERIFY(m->dtsSamples1->isActive() &&
                m->dtsSamples1->paramValue(QStringLiteral("ID")).toLongLong() == visit.toLongLong());
    // A new visit has no samples, so once the samples dataset follows it, the tree is empty.
    QTRY_COMPARE(m_tree->model()->rowCount(), 0);

    // Its first sample is a top-level one reading "? - ? m" until its depths are entered.
    QVERIFY(clickButton(samplesNavigator, ui::DBNavigator::Insert));
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Insert);
    // The node appears while the sample is still being inserted. Both depths are null, so both
    // read "?".
    QTRY_COMPARE(nodeTexts(m_tree), QStringList{QStringLiteral("? - ? m")});
    QVERIFY(clickInto(from));
    QTest::keyClicks(from, QStringLiteral("0"));
    QVERIFY(clickInto(to)); // leaving the depth edit shows the depth on the node
    // With "0" typed, DEPTH_0 shows as "0" through the 'g' format, while DEPTH_1 is still null.
    QTRY_COMPARE(nodeTexts(m_tree), QStringList{QStringLiteral("0 - ? m")});
    QTest::keyClicks(to, QStringLiteral("12.5"));
    // Post runs while the focus is still in `to`, and the node shows 12.5 only after the post.
    QVERIFY(clickButton(samplesNavigator, ui::DBNavigator::Post));
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Browse);
    QTRY_COMPARE(nodeTexts(m_tree), QStringList{QStringLiteral("0 - 12.5 m")});
    const QVariant top = m->dtsSamples1->field(QStringLiteral("ID"))->value();
    // Stored with a null PARENT, so a visit's first sample is top-level.
    QCOMPARE(
        m_fixture->storedRows(
            QStringLiteral("SELECT STATION, PARENT, DEPTH_0, DEPTH_1 FROM SAMPLES_PL WHERE ID = ?"), {top}),
        (QList<QVariantList>{{visit.toInt(), QVariant(), 0.0, 12.5}}));

    // The next sample is a sub-layer of the top-level one.
    QVERIFY(clickButton(samplesNavigator, ui::DBNavigator::Insert));
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Insert);
    const QModelIndex topNode = m_tree->model()->index(0, 0);
    QTRY_COMPARE(nodeTexts(m_tree, topNode), QStringList{QStringLiteral("? - ? m")});
    QVERIFY(clickInto(from));
    QTest::keyClicks(from, QStringLiteral("5"));
    // Posted with only DEPTH_0 entered, so DEPTH_1 stays null and reads "?".
    QVERIFY(clickButton(samplesNavigator, ui::DBNavigator::Post));
    QTRY_COMPARE(nodeTexts(m_tree, m_tree->model()->index(0, 0)), QStringList{QStringLiteral("5 - ? m")});
    // The top level still holds one node, so the new sample did not become a second top-level
    // sample.
    QCOMPARE(nodeTexts(m_tree), QStringList{QStringLiteral("0 - 12.5 m")});
    const QVariant sub = m->dtsSamples1->field(QStringLiteral("ID"))->value();
    QCOMPARE(
        m_fixture->stored(QStringLiteral("SELECT PARENT FROM SAMPLES_PL WHERE ID = ?"), {sub}).toLongLong(),
        top.toLongLong());

    // Under a sub-layer nothing can be inserted.
    QVERIFY(clickButton(samplesNavigator, ui::DBNavigator::Insert));
    // With a sub-layer current, the refused insert leaves the dataset in Browse, with two samples,
    // no grandchild node and two rows stored for the visit.
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Browse);
    QCOMPARE(m->dtsSamples1->recordCount(), 2);
    QCOMPARE(m_tree->model()->rowCount(m_tree->model()->index(0, 0, m_tree->model()->index(0, 0))), 0);
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT COUNT(*) FROM SAMPLES_PL WHERE STATION = ?"), {visit})
                 .toInt(),
             2);
}

void TestZooTree::leavingTheBoxDiscardsSelectingANodeSaves()
{
    const int target = visitRowWithSubLayers(-1);
    QVERIFY(target >= 0);
    QVERIFY(goToVisit(target));
    // Edit mode is switched on after the visit is current, so the box edits the first top-level
    // sample.
    QVERIFY(m_fixture->setEditMode(true));
    auto* temperature = m_fixture->find<ui::DBEdit>("edtTemperature1");
    const QModelIndex top = m_tree->model()->index(0, 0);
    const QVariant topKey = m_tree->treeModel()->keyOf(top);
    const QString sql = QStringLiteral("SELECT TEMPERATURE FROM SAMPLES_PL WHERE ID = ?");
    // The stored temperature before any typing, used to show that the first change never reaches
    // the database.
    const QVariant before = m_fixture->stored(sql, {topKey});

    // Typed, then the focus goes to the plankton grid: the change is gone.
    QVERIFY(clickInto(temperature));
    // selectAll makes the typed text replace the shown value instead of adding to it.
    temperature->selectAll();
    QTest::keyClicks(temperature, QStringLiteral("31.5"));
    QVERIFY(temperature->hasFocus());
    // The focus moves to the plankton grid, outside the samples box.
    QVERIFY(clickInto(m_fixture->find<QWidget>("dbgPlankton1")));
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Browse);
    // The edit shows the dataset's value again, and the stored value is untouched.
    QCOMPARE(temperature->text(), m->dtsSamples1->field(QStringLiteral("TEMPERATURE"))->displayText());
    QVERIFY(temperature->text() != QStringLiteral("31.5"));
    QCOMPARE(m_fixture->stored(sql, {topKey}), before);

    // Typed, then another node selected: the change is stored.
    QVERIFY(clickInto(temperature));
    temperature->selectAll();
    QTest::keyClicks(temperature, QStringLiteral("31.5"));
    // Clicking the first sub-layer node posts the pending change before the dataset moves.
    QVERIFY(clickNode(m_tree, m_tree->model()->index(0, 0, top)));
    QTRY_COMPARE(m->dtsSamples1->state(), db::DataSetState::Browse);
    // The database now holds 31.5, and the current sample is no longer the top-level one.
    QTRY_COMPARE(m_fixture->stored(sql, {topKey}).toDouble(), 31.5);
    QVERIFY(m->dtsSamples1->field(QStringLiteral("ID"))->value() != topKey);
}

void TestZooTree::refusedSaveShowsTheErrorAndKeepsTheChange()
{
    // A rule that only the database holds, so that the edit takes the value and the save is
    // refused.
    m_fixture->close();
    m_fixture->execute(
        QStringLiteral("ALTER TABLE SAMPLES_PL ADD CONSTRAINT CHK_TEST_SHALLOW CHECK (DEPTH_0 < 1000)"));
    QString error;
    QVERIFY2(m_fixture->open(&error), qPrintable(error));
    // The reopen made a new module, so m must be reassigned.
    m = m_fixture->module();
    QVERIFY(m_fixture->setEditMode(true));
    auto* from = m_fixture->find<ui::DBEdit>("edtFrom");
    // No visit is chosen, so the test edits the sample that is current right after opening.
    const QVariant sample = m->dtsSamples1->field(QStringLiteral("ID"))->value();
    const QString sql = QStringLiteral("SELECT DEPTH_0 FROM SAMPLES_PL WHERE ID = ?");
    const QVariant before = m_fixture->stored(sql, {sample});
    QVERIFY(clickInto(from));
    // The focus can arrive after the click returns, so the test waits for it before typing.
    QTRY_VERIFY(from->hasFocus());
    from->selectAll();
    // The edit accepts 2000, but the value breaks DEPTH_0 < 1000, which only the database checks.
    QTest::keyClicks(from, QStringLiteral("2000"));

    // The error box takes the focus for a while: no leave of the box, the change stays.
    QString message;
    // Set up before Post, since the error box is modal. It captures the box's text into `message`
    // and presses OK.
    ModalHandler errorBox(ModalHandler::okOnMessageBox(&message));
    QVERIFY(clickButton(m_fixture->find<ui::DBNavigator>("dbnSamples1"), ui::DBNavigator::Post));
    QVERIFY2(errorBox.waitDone(), qPrintable(errorBox.failure()));
    QVERIFY2(message.contains(QStringLiteral("CHK_TEST_SHALLOW")), qPrintable(message));
    // After the refusal the dataset stays in Edit with 2000 kept, and the stored depth is
    // unchanged.
    QCOMPARE(m->dtsSamples1->state(), db::DataSetState::Edit);
    QCOMPARE(m->dtsSamples1->field(QStringLiteral("DEPTH_0"))->asFloat(), 2000.0);
    QCOMPARE(m_fixture->stored(sql, {sample}), before);
}

QTEST_MAIN(TestZooTree)
#include "tst_zootree.moc"
