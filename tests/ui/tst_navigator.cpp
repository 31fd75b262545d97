/*
 * Tests the data navigator, a row of ten tool buttons bound through a data source to a data set.
 * Their enabled state follows the data set's row and state, and a click moves, inserts, edits,
 * posts, cancels, deletes or refreshes. init gives each test a fresh fixture with the items data
 * set opened on its first of three rows, and cleanup destroys it. Buttons are pressed either by
 * real mouse clicks or by click(); the delete question is answered through ModalHandler or
 * replaced by setDeleteQuestion. clicked comes only after an action that was carried out, and
 * database errors come through errorOccurred instead.
 */
#include "ModalHandler.h"
#include "ui_DataFixture.h"
#include "ui_ItemsData.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <db/Error.h>
#include <fb/Error.h>
#include <ui/DBEdit.h>
#include <ui/DBNavigator.h>

using ui::DBNavigator;
using Buttons = DBNavigator::Buttons;

namespace {

// Each button is one bit, from 1 << 0 to 1 << 9. The loop sets the bit of every enabled button, so
// the result can be compared with a flags expression in one go.
Buttons enabledButtons(const DBNavigator& nav)
{
    Buttons on;
    for (int i = 0; i < 10; ++i) {
        const auto b = DBNavigator::Button(1 << i);
        if (nav.button(b)->isEnabled())
            on |= b;
    }
    return on;
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttonsStandInOrderWithHintsAndTakeNoFocus();
    void visibleButtons_data();
    void visibleButtons();
    void enabledButtonsFollowTheDataSet();
    void enabledButtonsOfReadOnlyAndClosedDataSets();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void clickComesAfterTheAction();
    void abandonedActionIsSilent();
    void databaseErrorReachesErrorSignal();
    void saveTakesTheFocusedEditsText();

private:
    // The fixture owns the database, the data sets and their sources. m_items and m_source point
    // into it and are invalid after cleanup.
    std::unique_ptr<DataFixture> m_fixture;
    db::DataSet* m_items = nullptr;
    db::DataSource* m_source = nullptr;
};

void TestNavigator::init()
{
    m_fixture = std::make_unique<DataFixture>(itemsScript());
    m_items = itemsDataSet(*m_fixture);
    m_source = m_fixture->source(m_items);
    // Opening here means every test starts on row 0 of the three rows.
    m_items->open();
}

void TestNavigator::cleanup()
{
    m_fixture.reset();
}

void TestNavigator::buttonsStandInOrderWithHintsAndTakeNoFocus()
{
    DBNavigator nav;
    nav.setDataSource(m_source);
    // Names and hints are listed in layout order, and the loop checks them by position.
    const QStringList names{"nbFirst",  "nbPrior", "nbNext", "nbLast",   "nbInsert",
                            "nbDelete", "nbEdit",  "nbPost", "nbCancel", "nbRefresh"};
    const QStringList hints{"First",  "Previous", "Next", "Last",   "Insert",
                            "Delete", "Edit",     "Save", "Cancel", "Refresh"};
    auto* layout = qobject_cast<QHBoxLayout*>(nav.layout());
    QVERIFY(layout);
    QCOMPARE(layout->count(), 10);
    for (int i = 0; i < 10; ++i) {
        auto* b = qobject_cast<QToolButton*>(layout->itemAt(i)->widget());
        QVERIFY(b);
        QCOMPARE(b->objectName(), names[i]);
        QCOMPARE(b->toolTip(), hints[i]);
        // Buttons take no focus, so a click leaves the focus in an edit;
        // saveTakesTheFocusedEditsText relies on this.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY(b->autoRaise()); // flat
        QVERIFY(!b->icon().isNull());
    }
    // setFlat(false) turns autoRaise off on the buttons.
    nav.setFlat(false);
    QVERIFY(!nav.button(DBNavigator::Post)->autoRaise());
}

void TestNavigator::visibleButtons_data()
{
    QTest::addColumn<Buttons>("visible");
    QTest::newRow("browse") << Buttons(DBNavigator::BrowseButtons);
    QTest::newRow("all") << Buttons(DBNavigator::AllButtons);
    QTest::newRow("moves only") << Buttons(DBNavigator::First | DBNavigator::Prior | DBNavigator::Next |
                                           DBNavigator::Last);
}

void TestNavigator::visibleButtons()
{
    QFETCH(Buttons, visible);
    QWidget window;
    auto* nav = new DBNavigator(&window);
    nav->setDataSource(m_source);
    nav->setVisibleButtons(visible);
    // The window is shown first because isVisible is false for any widget whose window is hidden,
    // whatever was set.
    window.show();
    // visibleButtons returns exactly the flags that were set.
    QCOMPARE(nav->visibleButtons(), visible);
    for (int i = 0; i < 10; ++i) {
        const auto b = DBNavigator::Button(1 << i);
        QCOMPARE(nav->button(b)->isVisible(), visible.testFlag(b));
    }
    // Edit mode adds the editing buttons to those shown, and leaving it takes them away.
    nav->setVisibleButtons(nav->visibleButtons() | DBNavigator::EditButtons);
    QVERIFY(nav->button(DBNavigator::Post)->isVisible());
    nav->setVisibleButtons(nav->visibleButtons() & ~DBNavigator::EditButtons);
    QVERIFY(!nav->button(DBNavigator::Post)->isVisible());
}

void TestNavigator::enabledButtonsFollowTheDataSet()
{
    QWidget window;
    auto* nav = new DBNavigator(&window);
    nav->setDataSource(m_source);
    window.show();
    // With rows present and no edit pending, these four are on wherever the row is.
    const Buttons changes =
        DBNavigator::Insert | DBNavigator::Delete | DBNavigator::Edit | DBNavigator::Refresh;

    // First row: nothing before it, nothing to save.
    QCOMPARE(enabledButtons(*nav), DBNavigator::Next | DBNavigator::Last | changes);

    // Next moves from row 0 to row 1, a middle row, so all four moves are on.
    QTest::mouseClick(nav->button(DBNavigator::Next), Qt::LeftButton);
    QCOMPARE(m_items->currentRow(), 1);
    QCOMPARE(enabledButtons(*nav),
             DBNavigator::First | DBNavigator::Prior | DBNavigator::Next | DBNavigator::Last | changes);

    // Last goes to row 2, the last of three, so Next and Last go off.
    QTest::mouseClick(nav->button(DBNavigator::Last), Qt::LeftButton);
    QCOMPARE(m_items->currentRow(), 2);
    QCOMPARE(enabledButtons(*nav), DBNavigator::First | DBNavigator::Prior | changes);

    // Back to the first row by Prior, not by First: Prior goes off there too.
    QTest::mouseClick(nav->button(DBNavigator::Prior), Qt::LeftButton);
    QTest::mouseClick(nav->button(DBNavigator::Prior), Qt::LeftButton);
    QCOMPARE(m_items->currentRow(), 0);
    QVERIFY(!nav->button(DBNavigator::Prior)->isEnabled());
    QVERIFY(!nav->button(DBNavigator::First)->isEnabled());

    // Editing enables Post and Cancel and turns Edit off until the row is saved or cancelled.
    QTest::mouseClick(nav->button(DBNavigator::Edit), Qt::LeftButton);
    QCOMPARE(m_items->state(), db::DataSetState::Edit);
    QVERIFY(nav->button(DBNavigator::Post)->isEnabled());
    QVERIFY(nav->button(DBNavigator::Cancel)->isEnabled());
    QVERIFY(!nav->button(DBNavigator::Edit)->isEnabled());

    QTest::mouseClick(nav->button(DBNavigator::Cancel), Qt::LeftButton);
    QCOMPARE(m_items->state(), db::DataSetState::Browse);
    QVERIFY(!nav->button(DBNavigator::Post)->isEnabled());
    QVERIFY(!nav->button(DBNavigator::Cancel)->isEnabled());

    QTest::mouseClick(nav->button(DBNavigator::Insert), Qt::LeftButton);
    QCOMPARE(m_items->state(), db::DataSetState::Insert);
    QVERIFY(nav->button(DBNavigator::Post)->isEnabled());
    QVERIFY(!nav->button(DBNavigator::Edit)->isEnabled());
    QTest::mouseClick(nav->button(DBNavigator::Cancel), Qt::LeftButton);
    // Cancelling the insert drops the new row, so the count stays 3.
    QCOMPARE(m_items->recordCount(), 3);

    // A disabled navigator greys all of them out.
    nav->setEnabled(false);
    for (int i = 0; i < 10; ++i)
        QVERIFY(!nav->button(DBNavigator::Button(1 << i))->isEnabled());
}

void TestNavigator::enabledButtonsOfReadOnlyAndClosedDataSets()
{
    // This data set has only select SQL, so it cannot change rows.
    db::DataSet* list = m_fixture->dataSet(QStringLiteral("dtsList"));
    list->setSelectSql(QStringLiteral("SELECT ID, NAME FROM ITEMS ORDER BY ID"));
    db::DataSource* listSource = m_fixture->source(list);
    DBNavigator nav;
    nav.setDataSource(listSource);
    // Before the data set is opened, every button is off.
    QCOMPARE(enabledButtons(nav), Buttons());

    list->open();
    // Once open, only the moves and Refresh come on; with no insert, update or delete SQL, the
    // change buttons stay off.
    QCOMPARE(enabledButtons(nav), DBNavigator::Next | DBNavigator::Last | DBNavigator::Refresh);

    db::DataSet* empty = m_fixture->dataSet(QStringLiteral("dtsEmpty"));
    empty->setSelectSql(QStringLiteral("SELECT ID, NAME FROM ITEMS WHERE ID < 0"));
    empty->setInsertSql(QStringLiteral("INSERT INTO ITEMS (ID, NAME) VALUES (:ID, :NAME)"));
    empty->setUpdateSql(QStringLiteral("UPDATE ITEMS SET NAME = :NAME WHERE ID = :OLD_ID"));
    empty->setDeleteSql(QStringLiteral("DELETE FROM ITEMS WHERE ID = :OLD_ID"));
    empty->open();
    nav.setDataSource(m_fixture->source(empty));
    // This data set can change rows but has none. Insert and Refresh are on; moves, Edit and
    // Delete have no row to work on.
    QCOMPARE(enabledButtons(nav), DBNavigator::Insert | DBNavigator::Refresh);

    list->close();
    nav.setDataSource(listSource);
    // Closing the data set turns every button off again.
    QCOMPARE(enabledButtons(nav), Buttons());
}

void TestNavigator::deleteAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("rowsLeft");
    // The current row is ID 1, the first row; Cancel keeps all three rows.
    QTest::newRow("Cancel keeps the record") << QMessageBox::Cancel << 3;
    QTest::newRow("OK deletes it") << QMessageBox::Ok << 2;
}

void TestNavigator::deleteAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, rowsLeft);
    QWidget window;
    auto* nav = new DBNavigator(&window);
    nav->setDataSource(m_source);
    showActive(&window);
    QSignalSpy clicked(nav, &DBNavigator::clicked);

    // The real question box, answered by a click on one of its buttons.
    QString text;
    QList<QMessageBox::StandardButton> offered;
    // The handler answers the real QMessageBox that the Delete click opens, by clicking the button
    // named by this row.
    ModalHandler question([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            offered << box->standardButton(b);
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
    QTest::mouseClick(nav->button(DBNavigator::Delete), Qt::LeftButton);
    // The handler has to have seen and answered the box, and its failure text explains why if not.
    QVERIFY2(question.done(), qPrintable(question.failure()));

    QCOMPARE(text, QStringLiteral("Удалить запись?"));
    QCOMPARE(offered.size(), 2);
    QVERIFY(offered.contains(QMessageBox::Ok) && offered.contains(QMessageBox::Cancel));
    QCOMPARE(m_items->recordCount(), rowsLeft);
    // stored queries the database itself, so this checks the deletion was written to the database,
    // not only to the data set's buffer.
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT COUNT(*) FROM ITEMS")).toInt(), rowsLeft);
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE ID = 1")).toInt(),
             rowsLeft == 3 ? 1 : 0);
    // Both rows expect clicked once, so the Delete click is announced even when the question is
    // answered with Cancel.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<DBNavigator::Button>(), DBNavigator::Delete);
}

void TestNavigator::clickComesAfterTheAction()
{
    DBNavigator nav;
    nav.setDataSource(m_source);
    QList<db::DataSetState> statesSeen;
    QList<DBNavigator::Button> buttons;
    connect(&nav, &DBNavigator::clicked, this, [&](DBNavigator::Button b) {
        buttons << b;
        statesSeen << m_items->state();
    });
    // The question is replaced by a callback that always agrees, so Delete runs with no modal box.
    nav.setDeleteQuestion([](QWidget*) { return true; });

    nav.click(DBNavigator::Insert);
    nav.click(DBNavigator::Cancel);
    nav.click(DBNavigator::Edit);
    // The new name goes to row ID 1, which is current after the insert is cancelled.
    m_items->field(QStringLiteral("NAME"))->setText(QStringLiteral("edited"));
    nav.click(DBNavigator::Post);
    // Last moves to ID 3, which the Delete below removes.
    nav.click(DBNavigator::Last);
    nav.click(DBNavigator::Delete);

    QCOMPARE(buttons,
             (QList<DBNavigator::Button>{DBNavigator::Insert, DBNavigator::Cancel, DBNavigator::Edit,
                                         DBNavigator::Post, DBNavigator::Last, DBNavigator::Delete}));
    // Each state is read inside the clicked handler, so it shows the action has already happened
    // when clicked is emitted.
    QCOMPARE(statesSeen, (QList<db::DataSetState>{db::DataSetState::Insert, db::DataSetState::Browse,
                                                  db::DataSetState::Edit, db::DataSetState::Browse,
                                                  db::DataSetState::Browse, db::DataSetState::Browse}));
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT NAME FROM ITEMS WHERE ID = 1")).toString(),
             QStringLiteral("edited"));
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE ID = 3")).toInt(), 0);
}

void TestNavigator::abandonedActionIsSilent()
{
    DBNavigator nav;
    nav.setDataSource(m_source);
    // The veto abandons every insert before it starts.
    connect(m_items, &db::DataSet::beforeInsert, this, [](db::Veto& veto) { veto.abandon(); });
    QSignalSpy clicked(&nav, &DBNavigator::clicked);
    int errors = 0;
    connect(&nav, &DBNavigator::errorOccurred, this, [&](const std::exception&) { ++errors; });

    // An abandoned insert is neither announced by clicked nor reported as an error.
    nav.click(DBNavigator::Insert);
    QCOMPARE(m_items->state(), db::DataSetState::Browse);
    QCOMPARE(m_items->recordCount(), 3);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(errors, 0);
}

void TestNavigator::databaseErrorReachesErrorSignal()
{
    DBNavigator nav;
    nav.setDataSource(m_source);
    QSignalSpy clicked(&nav, &DBNavigator::clicked);
    QStringList errors;
    bool fromDatabase = false;
    connect(&nav, &DBNavigator::errorOccurred, this, [&](const std::exception& e) {
        errors << db::errorText(e);
        // The exception has to be the database's own fb::Error type.
        fromDatabase = dynamic_cast<const fb::Error*>(&e) != nullptr;
    });

    nav.click(DBNavigator::Insert);
    // ID 1 already exists, so the post fails in the database.
    m_items->field(QStringLiteral("ID"))->setValue(1); // the key of an existing row
    m_items->field(QStringLiteral("NAME"))->setText(QStringLiteral("twin"));
    nav.click(DBNavigator::Post);

    QCOMPARE(errors.size(), 1);
    QVERIFY(fromDatabase);
    // Either wording is accepted for the key violation.
    QVERIFY2(errors[0].contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive) ||
                 errors[0].contains(QStringLiteral("unique"), Qt::CaseInsensitive),
             qPrintable(errors[0]));
    // The row stays as typed, still to be saved; only the Insert click was announced.
    QCOMPARE(m_items->state(), db::DataSetState::Insert);
    QCOMPARE(m_items->field(QStringLiteral("NAME"))->asString(), QStringLiteral("twin"));
    // Only the Insert click counts; the failed Post is not announced.
    QCOMPARE(clicked.count(), 1);
    // Post stays enabled so the row can be saved again after correction.
    QVERIFY(nav.button(DBNavigator::Post)->isEnabled());
}

void TestNavigator::saveTakesTheFocusedEditsText()
{
    QWidget window;
    auto* edit = new ui::DBEdit(&window);
    edit->setDataSource(m_source);
    edit->setDataField(QStringLiteral("QTY"));
    auto* other = new QPushButton(&window);
    auto* nav = new DBNavigator(&window);
    nav->setDataSource(m_source);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    layout->addWidget(nav);
    showActive(&window);

    edit->setFocus();
    QVERIFY(edit->hasFocus());
    // Selecting all first makes the typed "42" replace the old quantity.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("42"));
    QCOMPARE(m_items->state(), db::DataSetState::Edit);
    // Post has to take the edit's unsaved text into the field before posting.
    QTest::mouseClick(nav->button(DBNavigator::Post), Qt::LeftButton);

    QVERIFY(edit->hasFocus()); // the button took no focus
    QCOMPARE(m_items->state(), db::DataSetState::Browse);
    // Row ID 1 is current, and its quantity is now stored as 42.
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT QTY FROM ITEMS WHERE ID = 1")).toInt(), 42);
    QCOMPARE(edit->text(), QStringLiteral("42"));

    // Next while typing saves too (a move posts the row).
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("43"));
    QTest::mouseClick(nav->button(DBNavigator::Next), Qt::LeftButton);
    QCOMPARE(m_items->currentRow(), 1);
    // Moving away posts the pending 43 to ID 1 before Next moves on.
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT QTY FROM ITEMS WHERE ID = 1")).toInt(), 43);
    // The edit now shows the quantity of row ID 2, which is 2.
    QCOMPARE(edit->text(), QStringLiteral("2"));
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
