/*
 * Checks the tree view over the self-referencing NODES table, where PARENT holds the ID of a row's
 * parent and a null PARENT makes a top-level node. init builds the dataset by hand, with its SQL,
 * a generator for ID and a calculated HORIZON text filled on each calcFields signal. It then binds
 * the tree by key, parent and text field while QAbstractItemModelTester watches the model. The
 * tests trace the link both ways: dataset moves and edits reshape and reselect nodes, clicks and
 * keys move the dataset, and a branch is read only when it is first expanded.
 */
#include "HelperChecks.h"
#include "ui_DataFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <db/Error.h>
#include <ui/DBTreeModel.h>
#include <ui/DBTreeView.h>

namespace {

// Layers and sub-layers: 1 > (2 > 6, 3), 4 > 5, 7; read in the order PARENT (empty first),
// DEPTH_0, ID.
const char* const Script =
    "CREATE TABLE NODES (ID INTEGER NOT NULL PRIMARY KEY, PARENT INTEGER, DEPTH_0 DOUBLE PRECISION,"
    " DEPTH_1 DOUBLE PRECISION, CONSTRAINT DEPTH_0_NOT_NEGATIVE CHECK (DEPTH_0 >= 0));"
    "CREATE GENERATOR GEN_NODES_ID;"
    "SET GENERATOR GEN_NODES_ID TO 100;"
    "INSERT INTO NODES VALUES (1, NULL, 0, 10);"
    "INSERT INTO NODES VALUES (2, 1, 0, 5);"
    "INSERT INTO NODES VALUES (3, 1, 5, 10);"
    "INSERT INTO NODES VALUES (4, NULL, 10, 20);"
    "INSERT INTO NODES VALUES (5, 4, 10, 15);"
    "INSERT INTO NODES VALUES (6, 2, 0, 2);"
    "INSERT INTO NODES VALUES (7, NULL, 20, 30);";

// Gives "?" for a null depth, else the shortest number text: 11.5 gives "11.5", 10 gives "10".
QString depthText(const db::Field* f)
{
    return f->isNull() ? QStringLiteral("?") : QString::number(f->asFloat());
}

} // namespace

class TestDBTreeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void branchesAreReadWhenFirstExpanded();
    void selectionExpandsSingleBranch();
    void followsTheDataSetBothWays();
    void nodeFollowsTheEditedRecord();
    void countChangeRebuilds();
    void explicitRebuildInsideUpdateBracket();
    void selectingAnotherNodeSavesThePendingChange();
    void settingsOfTheLook();

private:
    // Invalid for a key whose node isn't in the model, such as a child of a branch not read yet.
    QModelIndex node(int key) const { return m_tree->treeModel()->indexOfKey(key); }
    QString text(int key) const { return node(key).data().toString(); }
    // Every caller wraps it in QVERIFY; nodiscard stops a call from dropping the result.
    [[nodiscard]] bool click(int key);

    std::unique_ptr<DataFixture> m_fixture;
    db::DataSet* m_nodes = nullptr;
    db::DataSource* m_source = nullptr;
    std::unique_ptr<QWidget> m_window;
    ui::DBTreeView* m_tree = nullptr;
    // Checks the model's structure and signals on every change and fails the running test through
    // QtTest when a rule is broken.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestDBTreeView::init()
{
    m_fixture = std::make_unique<DataFixture>(QString::fromLatin1(Script));
    m_nodes = m_fixture->dataSet(QStringLiteral("dtsSamples1"));
    const QString columns = QStringLiteral("ID, PARENT, DEPTH_0, DEPTH_1");
    // NULLS FIRST puts the top-level rows first, then each group by depth: 1 (0), 4 (10), 7 (20),
    // followed by the children.
    m_nodes->setSelectSql(
        QStringLiteral("SELECT %1 FROM NODES ORDER BY PARENT NULLS FIRST, DEPTH_0, ID").arg(columns));
    m_nodes->setRefreshSql(QStringLiteral("SELECT %1 FROM NODES WHERE ID = :ID").arg(columns));
    m_nodes->setInsertSql(
        QStringLiteral("INSERT INTO NODES (%1) VALUES (:ID, :PARENT, :DEPTH_0, :DEPTH_1)").arg(columns));
    m_nodes->setUpdateSql(QStringLiteral(
        "UPDATE NODES SET PARENT = :PARENT, DEPTH_0 = :DEPTH_0, DEPTH_1 = :DEPTH_1 WHERE ID = :OLD_ID"));
    m_nodes->setDeleteSql(QStringLiteral("DELETE FROM NODES WHERE ID = :OLD_ID"));
    // The generator starts at 100, so the first posted insert gets ID 101.
    m_nodes->setGenerator(QStringLiteral("ID"), QStringLiteral("GEN_NODES_ID"));
    m_nodes->addField(QStringLiteral("ID"), db::FieldType::Integer);
    m_nodes->addField(QStringLiteral("PARENT"), db::FieldType::Integer);
    m_nodes->addField(QStringLiteral("DEPTH_0"), db::FieldType::Float);
    m_nodes->addField(QStringLiteral("DEPTH_1"), db::FieldType::Float);
    m_nodes->addCalculatedField(QStringLiteral("HORIZON"), db::FieldType::String, 15);
    // Connected before open() so the handler is in place for the first records read; HORIZON
    // becomes "DEPTH_0 - DEPTH_1 m", for example "0 - 10 m".
    connect(m_nodes, &db::DataSet::calcFields, this, [this] {
        m_nodes->field(QStringLiteral("HORIZON"))
            ->setValue(QStringLiteral("%1 - %2 m")
                           .arg(depthText(m_nodes->field(QStringLiteral("DEPTH_0"))),
                                depthText(m_nodes->field(QStringLiteral("DEPTH_1")))));
    });
    m_source = m_fixture->source(m_nodes);
    m_nodes->open();

    m_window = std::make_unique<QWidget>();
    new QVBoxLayout(m_window.get());
    m_tree = new ui::DBTreeView(m_window.get());
    m_tree->setObjectName(QStringLiteral("DBTreeView1"));
    m_window->layout()->addWidget(m_tree);
    // A fixed size gives the clicks and hover tests visible node rectangles.
    m_window->resize(250, 400);
    // Created before the tree is bound, so the tester sees the model fill from the start.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_tree->treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_tree->setKeyField(QStringLiteral("ID"));
    m_tree->setParentField(QStringLiteral("PARENT"));
    m_tree->setTextField(QStringLiteral("HORIZON"));
    // The data source is set last, after the key, parent and text fields it needs.
    m_tree->setDataSource(m_source);
    showActive(m_window.get());
}

void TestDBTreeView::cleanup()
{
    // The tester goes first, while the model it watches still exists.
    m_tester.reset();
    m_window.reset();
    m_fixture.reset();
}

bool TestDBTreeView::click(int key)
{
    const QModelIndex index = node(key);
    HELPER_VERIFY2(index.isValid(), qPrintable(QString::number(key)));
    // Scrolling first keeps the node's rectangle, and so the click point, inside the viewport.
    m_tree->scrollTo(index);
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, m_tree->visualRect(index).center());
    return true;
}

void TestDBTreeView::branchesAreReadWhenFirstExpanded()
{
    const ui::DBTreeModel* model = m_tree->treeModel();
    // Three top-level nodes: 1, 4 and 7.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("0 - 10 m"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("10 - 20 m"));
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("20 - 30 m"));
    // The first record is current: its node is selected, which expanded it.
    QCOMPARE(m_tree->currentKey().toInt(), 1);
    QVERIFY(m_tree->isExpanded(node(1)));
    QCOMPARE(model->rowCount(node(1)), 2);
    QCOMPARE(text(3), QStringLiteral("5 - 10 m"));

    // Not read yet: the node knows it has children but holds none.
    QVERIFY(!model->isLoaded(node(4)));
    QVERIFY(model->hasChildren(node(4)));
    // hasChildren is true while rowCount is 0: the branch knows it has children but hasn't read
    // them.
    QCOMPARE(model->rowCount(node(4)), 0);
    QVERIFY(!node(5).isValid());
    QVERIFY(!model->hasChildren(node(7)));
    // Node 2 sits under the read branch 1 but its own child 6 is unread.
    QVERIFY(!model->isLoaded(node(2)));

    m_tree->expand(node(4));
    QVERIFY(model->isLoaded(node(4)));
    QCOMPARE(model->rowCount(node(4)), 1);
    QCOMPARE(text(5), QStringLiteral("10 - 15 m"));
    m_tree->collapse(node(4));
    QCOMPARE(model->rowCount(node(4)), 1); // kept
    QCOMPARE(m_nodes->currentRow(), 0);    // reading moved nothing
}

void TestDBTreeView::selectionExpandsSingleBranch()
{
    QSignalSpy changed(m_tree, &ui::DBTreeView::nodeChanged);
    QVERIFY(click(2));
    QVERIFY(m_tree->isExpanded(node(1))); // an ancestor of the new selection stays open
    QVERIFY(m_tree->isExpanded(node(2)));
    QCOMPARE(changed.count(), 1);

    QVERIFY(click(4));
    QVERIFY(m_tree->isExpanded(node(4)));
    // Single-expand mode closes branches 1 and 2 when node 4 is selected.
    QVERIFY(!m_tree->isExpanded(node(2)));
    QVERIFY(!m_tree->isExpanded(node(1)));

    // By keys as well: Down from 4 reaches its child 5, then 7 closes the branch of 5 and 4.
    m_tree->setFocus();
    QTest::keyClick(m_tree, Qt::Key_Down);
    QCOMPARE(m_tree->currentKey().toInt(), 5);
    QVERIFY(m_tree->isExpanded(node(4)));
    QTest::keyClick(m_tree, Qt::Key_Down);
    QCOMPARE(m_tree->currentKey().toInt(), 7);
    QVERIFY(!m_tree->isExpanded(node(4)));
    // Four changes in all: clicks on 2 and 4, then the keys reaching 5 and 7.
    QCOMPARE(changed.count(), 4);
}

void TestDBTreeView::followsTheDataSetBothWays()
{
    QSignalSpy changed(m_tree, &ui::DBTreeView::nodeChanged);
    // The dataset moves: the tree reads the branches down to the record and selects it.
    QVERIFY(m_nodes->locate(QStringLiteral("ID"), 6));
    QCOMPARE(m_tree->currentKey().toInt(), 6);
    QVERIFY(m_tree->selectionModel()->isSelected(node(6)));
    QVERIFY(m_tree->isExpanded(node(2)));
    QCOMPARE(changed.count(), 1);
    // The signal carries the model index of the newly selected node.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), node(6));

    QVERIFY(m_nodes->locate(QStringLiteral("ID"), 5));
    QCOMPARE(m_tree->currentKey().toInt(), 5);

    // The user selects: the dataset moves.
    QVERIFY(click(7));
    QCOMPARE(m_nodes->field(QStringLiteral("ID"))->asInteger(), 7);
    QVERIFY(click(3));
    QCOMPARE(m_nodes->field(QStringLiteral("ID"))->asInteger(), 3);
    m_nodes->first();
    QCOMPARE(m_tree->currentKey().toInt(), 1);

    // Closed: an empty tree; opened again: the first record selected.
    m_nodes->close();
    QCOMPARE(m_tree->treeModel()->rowCount(), 0);
    m_nodes->open();
    QCOMPARE(m_tree->treeModel()->rowCount(), 3);
    QCOMPARE(m_tree->currentKey().toInt(), 1);
}

void TestDBTreeView::nodeFollowsTheEditedRecord()
{
    QVERIFY(m_nodes->locate(QStringLiteral("ID"), 5));
    QVERIFY(m_nodes->edit());
    // The calculated text follows the edit before any post.
    m_nodes->field(QStringLiteral("DEPTH_0"))->setValue(11.5);
    QCOMPARE(text(5), QStringLiteral("11.5 - 15 m"));

    // A new PARENT moves node 5 under node 1 while the record is still being edited, and it stays
    // selected.
    m_nodes->field(QStringLiteral("PARENT"))->setValue(1);
    QCOMPARE(m_tree->treeModel()->keyOf(node(5).parent()).toInt(), 1);
    QCOMPARE(m_tree->currentKey().toInt(), 5);
    QCOMPARE(text(5), QStringLiteral("11.5 - 15 m"));

    // Cancel puts back both the text and the old parent 4.
    m_nodes->cancel();
    QCOMPARE(text(5), QStringLiteral("10 - 15 m"));
    QCOMPARE(m_tree->treeModel()->keyOf(node(5).parent()).toInt(), 4);
}

void TestDBTreeView::countChangeRebuilds()
{
    QVERIFY(m_nodes->locate(QStringLiteral("ID"), 7));
    QVERIFY(m_nodes->insert());
    // The new record has no key yet; its node shows at once, at the top level.
    const QModelIndex fresh = m_tree->treeModel()->indexOfKey(QVariant());
    QVERIFY(fresh.isValid());
    QVERIFY(!fresh.parent().isValid());
    // Both depths are still null, so each shows "?".
    QCOMPARE(fresh.data().toString(), QStringLiteral("? - ? m"));
    QCOMPARE(m_tree->currentIndex(), fresh);
    m_nodes->field(QStringLiteral("DEPTH_0"))->setValue(30);
    QCOMPARE(m_tree->treeModel()->indexOfKey(QVariant()).data().toString(), QStringLiteral("30 - ? m"));

    QVERIFY(m_nodes->post());
    // The generator gives the posted row 101, and its node moves from the null key to that key.
    QCOMPARE(m_nodes->field(QStringLiteral("ID"))->asInteger(), 101);
    QVERIFY(node(101).isValid());
    QVERIFY(!m_tree->treeModel()->indexOfKey(QVariant()).isValid());
    QCOMPARE(m_tree->currentKey().toInt(), 101);
    QCOMPARE(m_tree->treeModel()->rowCount(), 4);
    QVERIFY(m_tree->treeModel()->isLoaded(node(1))); // the branch read before stays read

    QVERIFY(m_nodes->remove());
    QVERIFY(!node(101).isValid());
    QCOMPARE(m_tree->treeModel()->rowCount(), 3);
    // After the delete the selected node matches whatever record the dataset moved to.
    QCOMPARE(m_tree->currentKey(), m_nodes->field(QStringLiteral("ID"))->value());

    // A cancelled insert leaves no node behind.
    QVERIFY(m_nodes->insert());
    // Cancelling the insert takes away the keyless node; three top-level nodes remain.
    m_nodes->cancel();
    QVERIFY(!m_tree->treeModel()->indexOfKey(QVariant()).isValid());
    QCOMPARE(m_tree->treeModel()->rowCount(), 3);
}

void TestDBTreeView::explicitRebuildInsideUpdateBracket()
{
    // Changed in the database behind the dataset's back.
    m_fixture->execute(QStringLiteral("UPDATE NODES SET DEPTH_1 = 99 WHERE ID = 7"));
    m_nodes->fullRefresh(); // the same number of records: no rebuild of its own
    QCOMPARE(text(7), QStringLiteral("20 - 30 m"));

    m_tree->beginUpdate();
    // beginUpdate switches the view's painting off until endUpdate.
    QVERIFY(!m_tree->updatesEnabled());
    m_tree->rebuild();
    QCOMPARE(text(7), QStringLiteral("20 - 99 m"));
    m_tree->endUpdate();
    QVERIFY(m_tree->updatesEnabled());
    QVERIFY(m_tree->isExpanded(node(1)));
    // The rebuild keeps the expanded branch and the selected key.
    QCOMPARE(m_tree->currentKey().toInt(), 1);

    // A record moved under a branch not read yet: its node goes until that branch is read.
    m_fixture->execute(QStringLiteral("UPDATE NODES SET PARENT = 7 WHERE ID = 4"));
    m_nodes->fullRefresh();
    // Does the begin, rebuild and end in one call, so painting is on again afterwards.
    m_tree->rebuildInUpdateBracket();
    QVERIFY(m_tree->updatesEnabled());
    // Only 1 and 7 remain at the top level once 4 hangs under 7.
    QCOMPARE(m_tree->treeModel()->rowCount(), 2);
    QVERIFY(!node(4).isValid()); // now under 7, which hasn't shown its children
    m_tree->expand(node(7));
    QVERIFY(node(4).isValid());
}

void TestDBTreeView::selectingAnotherNodeSavesThePendingChange()
{
    // The edit is on the current record, node 1.
    QVERIFY(m_nodes->edit());
    m_nodes->field(QStringLiteral("DEPTH_1"))->setValue(12);
    // Clicking another node posts the pending change first, then moves to 4.
    QVERIFY(click(4));
    QCOMPARE(m_nodes->state(), db::DataSetState::Browse);
    QCOMPARE(m_nodes->field(QStringLiteral("ID"))->asInteger(), 4);
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT DEPTH_1 FROM NODES WHERE ID = 1")).toDouble(), 12.0);
    QCOMPARE(text(1), QStringLiteral("0 - 12 m"));

    // A post that fails keeps the record and its node current, and reports the error.
    QStringList errors;
    connect(m_tree, &ui::DBTreeView::errorOccurred, this,
            [&](const std::exception& e) { errors << db::errorText(e); });
    QVERIFY(m_nodes->edit());
    // The table's check DEPTH_0 >= 0 rejects -1 when the post is tried.
    m_nodes->field(QStringLiteral("DEPTH_0"))->setValue(-1); // the database refuses it
    QVERIFY(click(7));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(m_nodes->state(), db::DataSetState::Edit);
    QCOMPARE(m_nodes->field(QStringLiteral("ID"))->asInteger(), 4);
    QCOMPARE(m_tree->currentKey().toInt(), 4);
    // The refused value stays in the record and so in the calculated text.
    QCOMPARE(text(4), QStringLiteral("-1 - 20 m"));
    m_nodes->cancel();
    // The cancel restores the stored 10.
    QCOMPARE(text(4), QStringLiteral("10 - 20 m"));
}

void TestDBTreeView::settingsOfTheLook()
{
    QCOMPARE(m_tree->indentation(), 19);
    QVERIFY(m_tree->rootIsDecorated());
    QVERIFY(m_tree->showLines() && m_tree->showButtons() && m_tree->hotTrack() && m_tree->singleExpand());
    QCOMPARE(m_tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Equal inactive and active highlight colours keep the selection visible when the tree loses
    // focus.
    QCOMPARE(m_tree->palette().color(QPalette::Inactive, QPalette::Highlight),
             m_tree->palette().color(QPalette::Active, QPalette::Highlight));
    // Hot tracking follows the mouse.
    QTest::mouseMove(m_tree->viewport(), m_tree->visualRect(node(4)).center());
    // Polled, because the hovered index follows mouse events delivered through the event loop.
    QTRY_COMPARE(m_tree->hotIndex(), QModelIndex(node(4)));
    // Read-only texts: F2 opens no editor.
    m_tree->setFocus();
    QTest::keyClick(m_tree, Qt::Key_F2);
    // The focus stays on the tree, so no editor took it.
    QCOMPARE(QApplication::focusWidget(), m_tree);
}

QTEST_MAIN(TestDBTreeView)
#include "tst_dbtreeview.moc"
