// The station dialog driven by keys alone: Enter and Space press the focused button, Enter
// elsewhere presses OK, and Alt+D always reaches the date, however often it is pressed.

#include "MainDataModule.h"
#include "MainWindowFixture.h"
#include "StationNoDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/DBDateEdit.h>
#include <ui/DBEdit.h>
#include <ui/DBGrid.h>

// Each test gets a new main window in edit mode with the first stations row clicked. The
// navigator's Insert and Edit buttons therefore act on the stations data set, and the dialog opens
// from a focused grid.
class TestStationDialogKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keysPressTheFocusedButton_data();
    void keysPressTheFocusedButton();
    void altDAlwaysReachesTheDate();

private:
    // Edit mode, the stations grid focused; then `action` runs in the dialog that the
    // navigator's `button` opens. The dialog is closed in any case.
    void inDialog(ui::DBNavigator::Button button, const std::function<void(TdlgStationNo*)>& action);

    std::unique_ptr<MainWindowFixture> m_window;
    db::DataSet* m_stations = nullptr;
};

void TestStationDialogKeys::init()
{
    m_window = std::make_unique<MainWindowFixture>();
    QString error;
    QVERIFY2(m_window->open(&error), qPrintable(error));
    m_stations = m_window->module()->dtsStations;
    // This polls until the stations data set is open and holds rows, because the click on row 0
    // below needs a row to exist.
    QTRY_VERIFY(m_stations->isActive() && !m_stations->isEmpty());
    QVERIFY(m_window->setEditMode(true));
    auto* grid = m_window->find<ui::DBGrid>("dbgStations1");
    // Clicking cell (0, 1) hands focus to the stations grid, and the next line waits for that to
    // happen.
    QVERIFY(clickCell(grid, 0, 1));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
}

void TestStationDialogKeys::cleanup()
{
    // m_stations was taken from the window's module, so it is cleared before the window it came
    // from is destroyed.
    m_stations = nullptr;
    m_window.reset();
}

void TestStationDialogKeys::inDialog(ui::DBNavigator::Button button,
                                     const std::function<void(TdlgStationNo*)>& action)
{
    ModalHandler drive([&](QWidget* modal) {
        auto* dialog = qobject_cast<TdlgStationNo*>(modal);
        // The guard captures the modal widget, not the cast result. It rejects the dialog on every
        // way out of the callback, including a failed QVERIFY that returns early, so the dialog
        // started by the navigator click is closed.
        const auto close = qScopeGuard([modal] {
            if (modal->isVisible())
                static_cast<QDialog*>(modal)->reject();
        });
        QVERIFY(dialog);
        // Every action starts with focus in the number edit; polling also covers the moment the
        // dialog is only just shown.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->edtNo));
        action(dialog);
    });
    QVERIFY(clickButton(m_window->find<ui::DBNavigator>("dbnStations1"), button));
    // The handler must have run to its end; its failure text becomes the message if not.
    QVERIFY2(drive.done(), qPrintable(drive.failure()));
}

void TestStationDialogKeys::keysPressTheFocusedButton_data()
{
    QTest::addColumn<int>("tabs"); // from the depth edit: 1 reaches OK, 2 Cancel
    QTest::addColumn<int>("key");
    // true when the insert is expected to survive the close, false when it is expected to be
    // dropped.
    QTest::addColumn<bool>("kept");
    QTest::newRow("Enter on Cancel") << 2 << int(Qt::Key_Return) << false;
    QTest::newRow("Space on Cancel") << 2 << int(Qt::Key_Space) << false;
    QTest::newRow("Enter on OK") << 1 << int(Qt::Key_Return) << true;
    QTest::newRow("Space on OK") << 1 << int(Qt::Key_Space) << true;
    // With no Tab, Enter is pressed in the depth edit itself, which is not a button, and it still
    // closes the dialog as OK does.
    QTest::newRow("Enter in the depth") << 0 << int(Qt::Key_Return) << true;
}

void TestStationDialogKeys::keysPressTheFocusedButton()
{
    QFETCH(int, tabs);
    QFETCH(int, key);
    QFETCH(bool, kept);
    // The count is taken before Insert: a kept row gives rows + 1 and a dropped one gives rows.
    const int rows = m_stations->recordCount();
    bool closed = false;
    inDialog(ui::DBNavigator::Insert, [&](TdlgStationNo* dialog) {
        QTest::keyClicks(dialog->edtNo, "7");
        QTest::keyClick(dialog->edtNo, Qt::Key_I, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), "b");
        // Focus is put on the depth edit directly, so the Tab count starts from there: 1 Tab
        // reaches BitBtn1, 2 reach BitBtn2.
        dialog->edtDepth->setFocus();
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* target = tabs == 0   ? static_cast<QWidget*>(dialog->edtDepth)
                          : tabs == 1 ? dialog->BitBtn1
                                      : dialog->BitBtn2;
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key));
        // closed is set only if the dialog hid. A failed check before this returns from the
        // callback and leaves it false.
        QTRY_VERIFY(!dialog->isVisible());
        closed = true;
    });
    QVERIFY(closed);
    if (kept) {
        // The insert is still pending, with the new row already counted; cancel() drops it so it
        // is never stored.
        QCOMPARE(m_stations->state(), db::DataSetState::Insert);
        QCOMPARE(m_stations->field("STATION_NAME")->asString(), QStringLiteral("7b"));
        QCOMPARE(m_stations->recordCount(), rows + 1);
        m_stations->cancel();
    } else {
        // The dialog's Cancel also cancels the insert, leaving the row count unchanged.
        QCOMPARE(m_stations->state(), db::DataSetState::Browse);
        QCOMPARE(m_stations->recordCount(), rows);
    }
}

void TestStationDialogKeys::altDAlwaysReachesTheDate()
{
    // Names, not pointers: the dialog is gone when they are compared.
    QStringList reached;
    inDialog(ui::DBNavigator::Edit, [&](TdlgStationNo* dialog) {
        // From the number, from the date itself, and from the depth.
        for (QWidget* start : {static_cast<QWidget*>(dialog->edtNo), static_cast<QWidget*>(dialog->edtDate),
                               static_cast<QWidget*>(dialog->edtDepth)}) {
            start->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), start);
            // The second press starts from the date itself, so a repeat must keep the focus there.
            // Three starts with two presses each give six names.
            for (int press = 0; press < 2; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
                reached << QApplication::focusWidget()->objectName();
            }
        }
    });
    QCOMPARE(reached, QStringList(6, QStringLiteral("edtDate")));
}

QTEST_MAIN(TestStationDialogKeys)
#include "tst_stationdialogkeys.moc"
