// The stations of a season on the zooplankton page: the station dialog opened by the
// navigator and by the "No." cell's button, and the footer count that follows the visits.

#include "MainDataModule.h"
#include "MainWindowFixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>
#include <ui/GridCellEdit.h>

namespace {

// Types into the dialog's edits by name ("" leaves one alone), then presses OK or Cancel.
std::function<void(QWidget*)> answerDialog(const QList<QPair<const char*, QString>>& typing,
                                           const char* button)
{
    // typing and button are captured by value, because the returned function runs after the
    // caller's temporary list is gone.
    return [typing, button](QWidget* dialog) {
        for (const auto& [name, text] : typing) {
            auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
            QVERIFY(edit);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        // The button is found by object name; in these tests BitBtn1 keeps the entry and BitBtn2
        // drops it.
        QTest::mouseClick(dialog->findChild<QWidget*>(QLatin1String(button)), Qt::LeftButton);
    };
}

} // namespace

// Each test gets a new main window in edit mode with the stations grid clicked and its footer
// settled to the stored count of the season's visits.
class TestZooStations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newStationThroughTheNavigator();
    void cancelDropsANewStation();
    void cellButtonEditsTheStation();

private:
    // An empty letter binds NULL. IS NOT DISTINCT FROM then matches only a NULL ST_CHAR, so
    // storedVisits(98) counts 98 with no letter, not rows where it is an empty string.
    int storedVisits(int station, const QString& letter = {}) const;
    // Column 0's footer holds the number of visits.
    QString footer() const { return m_grid->footerText(0); }
    // BETWEEN includes both ends, so visits on FROM_DATE and on TILL_DATE are counted.
    int storedSeasonVisits() const;

    std::unique_ptr<MainWindowFixture> m_fixture;
    TMainDataModule* m = nullptr;
    ui::DBGrid* m_grid = nullptr;
    ui::DBNavigator* m_navigator = nullptr;
};

void TestZooStations::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    QString error;
    QVERIFY2(m_fixture->open(&error), qPrintable(error));
    m = m_fixture->module();
    m_grid = m_fixture->find<ui::DBGrid>("dbgStations1");
    m_navigator = m_fixture->find<ui::DBNavigator>("dbnStations1");
    QVERIFY(m_grid && m_navigator);
    QVERIFY(m_fixture->setEditMode(true));
    QVERIFY(clickCell(m_grid, 0, 1));
    // Polled, so that each test starts from a footer that already agrees with the database.
    QTRY_COMPARE(footer(), QString::number(storedSeasonVisits()));
}

void TestZooStations::cleanup()
{
    m_fixture.reset();
}

int TestZooStations::storedVisits(int station, const QString& letter) const
{
    return m_fixture
        ->stored(QStringLiteral(
                     "SELECT COUNT(*) FROM STATIONS_P WHERE STATION = ? AND ST_CHAR IS NOT DISTINCT FROM ?"),
                 {station, letter.isEmpty() ? QVariant() : QVariant(letter)})
        .toInt();
}

int TestZooStations::storedSeasonVisits() const
{
    const db::DataSet* seasons = m->dtsSeasons;
    return m_fixture
        ->stored(QStringLiteral("SELECT COUNT(*) FROM STATIONS_P WHERE \"DATE\" BETWEEN ? AND ?"),
                 {seasons->field(QStringLiteral("FROM_DATE"))->value(),
                  seasons->field(QStringLiteral("TILL_DATE"))->value()})
        .toInt();
}

void TestZooStations::newStationThroughTheNavigator()
{
    const int before = storedSeasonVisits();
    // The count of 7b visits before the insert, to show that the dialog alone stores nothing.
    const int sevenB = storedVisits(7, QStringLiteral("b"));
    QCOMPARE(footer(), QString::number(before));

    ModalHandler dialog(
        answerDialog({{"edtNo", QStringLiteral("7")}, {"edtIdx", QStringLiteral("b")}}, "BitBtn1"));
    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Insert));
    QVERIFY2(dialog.done(), qPrintable(dialog.failure()));
    // Shown, not stored.
    QCOMPARE(m->dtsStations->state(), db::DataSetState::Insert);
    QCOMPARE(m_grid->model()->index(m->dtsStations->currentRow(), 0).data().toString(), QStringLiteral("7b"));
    QCOMPARE(storedVisits(7, QStringLiteral("b")), sevenB);
    // The footer follows stored visits, so the pending row does not change it yet.
    QCOMPARE(footer(), QString::number(before));

    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Post));
    QCOMPARE(m->dtsStations->state(), db::DataSetState::Browse);
    const QVariant id = m->dtsStations->field(QStringLiteral("ID"))->value();
    QCOMPARE(
        m_fixture->storedRows(
            QStringLiteral("SELECT STATION, ST_CHAR, STATION_NAME, \"DATE\" FROM STATIONS_P WHERE ID = ?"),
            {id}),
        (QList<QVariantList>{{7, QStringLiteral("b"), QStringLiteral("7b"),
                              m->dtsSeasons->field(QStringLiteral("FROM_DATE"))->value()}}));
    // After the post the footer counts one more visit.
    QTRY_COMPARE(footer(), QString::number(before + 1));

    // Deleted after the question: the count goes back.
    QTRY_VERIFY(m->dtsSamples1->paramValue(QStringLiteral("ID")).toLongLong() == id.toLongLong() &&
                m->dtsSamples1->isEmpty());
    QString question;
    ModalHandler confirm([&question](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        question = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // The new row must still be current, so that Delete removes it and not another visit.
    QCOMPARE(m_grid->model()->index(m->dtsStations->currentRow(), 0).data().toString(), QStringLiteral("7b"));
    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Delete));
    QVERIFY2(confirm.done(), qPrintable(confirm.failure()));
    QCOMPARE(question, QStringLiteral("Удалить запись?"));
    // (the visit's samples were read again for it before Delete, as the refusal for visits with
    // samples looks at them)
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT COUNT(*) FROM STATIONS_P WHERE ID = ?"), {id}).toInt(),
             0);
    // The footer falls back to the count from before the insert.
    QTRY_COMPARE(footer(), QString::number(before));
}

void TestZooStations::cancelDropsANewStation()
{
    const int rows = m->dtsStations->recordCount();
    const QString count = footer();
    // No letter given, so this counts visits numbered 98 with a NULL letter.
    const int visits = storedVisits(98);
    ModalHandler dialog(answerDialog({{"edtNo", QStringLiteral("98")}}, "BitBtn2"));
    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Insert));
    QVERIFY2(dialog.done(), qPrintable(dialog.failure()));
    // Cancel in the dialog also ends the insert, leaving no new row in the data set, the grid or
    // the footer.
    QCOMPARE(m->dtsStations->state(), db::DataSetState::Browse);
    QCOMPARE(m->dtsStations->recordCount(), rows);
    QCOMPARE(m_grid->model()->rowCount(), rows);
    QCOMPARE(footer(), count);
    QCOMPARE(storedVisits(98), visits);
}

void TestZooStations::cellButtonEditsTheStation()
{
    QVERIFY(clickCell(m_grid, 1, 0));
    QTRY_COMPARE(m->dtsStations->currentRow(), 1);
    const QVariant visit = m->dtsStations->field(QStringLiteral("ID"))->value();
    // The stored depth before the dialog, compared after Cancel and again before Post.
    const QVariant depth =
        m_fixture->stored(QStringLiteral("SELECT DEPTH FROM STATIONS_P WHERE ID = ?"), {visit});

    // Cancel: the station stays as it was.
    QTest::keyClick(m_grid, Qt::Key_F2);
    auto* editor = qobject_cast<ui::GridCellEdit*>(m_grid->cellEditor());
    // In edit mode the cell editor has a visible ellipsis button.
    QVERIFY(editor && editor->button() && editor->button()->isVisible());
    ModalHandler cancelled(answerDialog({{"edtDepth", QStringLiteral("33.5")}}, "BitBtn2"));
    QTest::mouseClick(editor->button(), Qt::LeftButton);
    QVERIFY2(cancelled.waitDone(), qPrintable(cancelled.failure()));
    QTRY_COMPARE(m->dtsStations->state(), db::DataSetState::Browse);
    // Cancel leaves the depth as it was stored.
    QCOMPARE(m->dtsStations->field(QStringLiteral("DEPTH"))->value(), depth);

    // OK: the new depth is pending until Save.
    QVERIFY(clickCell(m_grid, 1, 1));
    // The cell beside is clicked first and Left returns to column 0, because a click on the
    // current cell would open its editor itself.
    QTest::keyClick(m_grid, Qt::Key_Left);
    QTest::keyClick(m_grid, Qt::Key_F2);
    editor = qobject_cast<ui::GridCellEdit*>(m_grid->cellEditor());
    QVERIFY(editor && editor->button());
    ModalHandler changed(answerDialog({{"edtDepth", QStringLiteral("33.5")}}, "BitBtn1"));
    QTest::mouseClick(editor->button(), Qt::LeftButton);
    QVERIFY2(changed.waitDone(), qPrintable(changed.failure()));
    // OK leaves the visit in Edit, and the database keeps the old depth until Post.
    QTRY_COMPARE(m->dtsStations->state(), db::DataSetState::Edit);
    QCOMPARE(m_fixture->stored(QStringLiteral("SELECT DEPTH FROM STATIONS_P WHERE ID = ?"), {visit}), depth);
    QVERIFY(clickButton(m_navigator, ui::DBNavigator::Post));
    QCOMPARE(m->dtsStations->state(), db::DataSetState::Browse);
    // 33.5 is exact as a double, so an exact comparison holds.
    QCOMPARE(
        m_fixture->stored(QStringLiteral("SELECT DEPTH FROM STATIONS_P WHERE ID = ?"), {visit}).toDouble(),
        33.5);

    // In browse mode the cell has no button to press.
    QVERIFY(m_fixture->setEditMode(false));
    QVERIFY(clickCell(m_grid, 1, 0));
    // Out of edit mode, F2 opens no editor, so there is no button to press.
    QTest::keyClick(m_grid, Qt::Key_F2);
    QVERIFY(!m_grid->cellEditor());
}

QTEST_MAIN(TestZooStations)
#include "tst_zoostations.moc"
