// The two report parameter dialogs, made after the data module as start-up makes them, on a
// database of their own: layout and state at creation, tab order, OK following the station range
// at idle time, the choices kept between showings, and dialog 2's taxon list: opened afresh at
// its first taxon on every showing, TaxonID taken by OK only, the list closed by every other way
// out, an empty list and a list that can't be read.

#include "DialogReportParams1.h"
#include "DialogReportParams2.h"
#include "MainDataModule.h"
#include <ui/ProgramFonts.h>
#include "VelmarDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <db/DataSet.h>
#include <db/Field.h>
#include <functional>
#include <memory>
#include <optional>
#include <ui/ApplicationEvents.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>
#include <ui/SpinEdit.h>

namespace {

// The list holds the top-level taxa below 1000 in ID order: 3, 12, 40. A sub-taxon and a taxon
// with ID 1000 stay out.
const QString Taxa =
    QStringLiteral("UPDATE TAXONS_P SET PARENT = NULL;\n"
                   "DELETE FROM TAXONS_P;\n"
                   "INSERT INTO TAXONS_P (ID, TAXON) VALUES (40, 'Oithona similis');\n"
                   "INSERT INTO TAXONS_P (ID, TAXON) VALUES (3, 'Acartia bifilosa');\n"
                   "INSERT INTO TAXONS_P (ID, TAXON) VALUES (1000, 'Beyond the list');\n"
                   "INSERT INTO TAXONS_P (ID, TAXON) VALUES (12, 'Calanus');\n"
                   "INSERT INTO TAXONS_P (ID, PARENT, TAXON) VALUES (7, 3, 'Acartia nauplii');\n");
// Taxa, but none that the list takes.
const QString NoListedTaxa =
    QStringLiteral("UPDATE TAXONS_P SET PARENT = NULL;\n"
                   "DELETE FROM TAXONS_P;\n"
                   "INSERT INTO TAXONS_P (ID, TAXON) VALUES (1000, 'Beyond the list');\n");

// Used by every ModalDriver, every idle wait and every QTRY wait in this file.
constexpr int DeadlineMs = 10000;

// The data module on a database of its own, then both dialogs, in the order of start-up.
class Session
{
public:
    // Unlike the session of the action tests, this one has no main form and sets only the
    // MainDataModule global. The script rewrites the taxa, as Taxa or NoListedTaxa does.
    explicit Session(const QString& script) : m_database(script)
    {
        qputenv("VELMAR_DATABASE", m_database.path().toLocal8Bit());
        m_module = std::make_unique<TMainDataModule>();
        MainDataModule = m_module.get();
        m_dialog1 = std::make_unique<TDialogReportParams1>();
        m_dialog2 = std::make_unique<TDialogReportParams2>();
    }
    ~Session()
    {
        m_dialog2.reset();
        m_dialog1.reset();
        m_module.reset();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TMainDataModule* module() const { return m_module.get(); }
    TDialogReportParams1* dialog1() const { return m_dialog1.get(); }
    TDialogReportParams2* dialog2() const { return m_dialog2.get(); }
    // Lets the data-driven tests share code through the common base. Any number other than 1 gives
    // dialog 2.
    TDialogReportParams* dialog(int number) const
    {
        return number == 1 ? static_cast<TDialogReportParams*>(dialog1()) : dialog2();
    }
    // The data set behind dialog 2's taxon grid, whose open state and current ID the tests check.
    db::DataSet* taxonList() const { return m_module->dtsReport20; }

private:
    VelmarDatabase m_database;
    std::unique_ptr<TMainDataModule> m_module;
    std::unique_ptr<TDialogReportParams1> m_dialog1;
    std::unique_ptr<TDialogReportParams2> m_dialog2;
};

// Dialogs are rejected so that their modal call answers false. Other windows are only closed.
void closeWindow(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// Runs `action` on the next modal window that shows (one not open when this was made). Whatever
// the action does or fails to do, that window is closed when it returns; a window that doesn't
// come within the deadline fails the test, and then whatever modal window is open is closed so
// that no modal loop outlives the test.
class ModalDriver
{
public:
    // m_before is the modal widget already up, so a driver made inside another's action waits for
    // a newer window, such as an error box over the dialog. The timer only fires while an event
    // loop runs, for example inside showModal() or a message box.
    explicit ModalDriver(std::function<void(QWidget*)> action)
        : m_action(std::move(action)), m_before(QApplication::activeModalWidget())
    {
        m_elapsed.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    bool ran() const { return m_ran; }

private:
    // Each 10 ms tick either finds a new visible modal window or checks the deadline. Past the
    // deadline, polling stops and any new modal window is closed so that its loop can end.
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        const bool arrived = modal && modal != m_before && modal->isVisible();
        if (!arrived) {
            if (m_elapsed.elapsed() > DeadlineMs) {
                m_timer.stop();
                if (modal && modal != m_before)
                    closeWindow(modal);
            }
            return;
        }
        m_timer.stop();
        m_ran = true;
        // A QPointer, because the action may close or destroy the window. The check after it then
        // sees null instead of a dangling pointer.
        const QPointer<QWidget> window = modal;
        m_action(modal);
        // Closing here ends the modal loop even when a failed check returned early from the
        // action.
        if (window && window->isVisible())
            closeWindow(window);
    }

    std::function<void(QWidget*)> m_action;
    QPointer<QWidget> m_before;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    bool m_ran = false;
};

// Shows `dialog` with showModal(), as the report actions do, runs `action` while it is up and
// returns what showModal() answered; nothing when the test failed (the dialog didn't come, or a
// check of the action failed).
std::optional<bool> showModal(TDialogReportParams* dialog, const std::function<void()>& action)
{
    // A failed QCOMPARE or QVERIFY only leaves this lambda. The failure is picked up after
    // showModal() through currentTestFailed().
    ModalDriver driver([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(dialog));
        action();
    });
    // Blocks in the dialog's loop, and the driver's timer runs the action inside it.
    const bool accepted = dialog->showModal();
    if (!driver.ran())
        QTest::qFail("The dialog did not show", __FILE__, __LINE__);
    if (QTest::currentTestFailed())
        return std::nullopt;
    return accepted;
}

// Lets the dialog's idle handler run once more.
bool waitForIdle(TDialogReportParams* dialog)
{
    // The spy is attached before anything is queued, so that the idle emitted after the queued
    // call is not missed. wait() spins the event loop and gives false on timeout, which the
    // callers QVERIFY.
    QSignalSpy idle(dialog->ApplicationEvents1, &ui::ApplicationEvents::idle);
    // Without a pending event, the loop might have nothing to finish and so no new idle moment to
    // report.
    QTimer::singleShot(0, dialog, [] {}); // something to be idle after
    return idle.wait(DeadlineMs);
}

// A radio button takes clicks on its circle and its text only.
void clickItem(QRadioButton* item)
{
    // x = 8 falls on the circle whatever the width of the text. The middle of a wide button can
    // lie beyond the text and miss.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
}

// As the user types into an edit: the focus first.
void typeInto(ui::SpinEdit* edit, const QString& text)
{
    edit->setFocus(Qt::MouseFocusReason);
    // Selecting first makes the typed text replace the value: "5" typed over "0" gives 5, not 50
    // or 05.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void clickRow(ui::DBGrid* grid, int row)
{
    // Clicks the centre of the row's first cell in viewport coordinates, which is where the grid
    // takes mouse events.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList gridTexts(const ui::DBGrid* grid)
{
    QStringList texts;
    // Column 0 only: the grid shows a single column, as taxonListStartsAtFirstTaxonEachShowing
    // checks.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, 0).data().toString();
    return texts;
}

QVariant currentTaxonId(const db::DataSet* list)
{
    // ID is read only from an open, non-empty list. Otherwise the result is an invalid QVariant,
    // which compares unequal to QVariant(3).
    return list->isActive() && !list->isEmpty() ? list->field(QStringLiteral("ID"))->value() : QVariant();
}

// The control of `names` that holds the focus, or the focus widget's name when none does.
QString focusedControl(const QStringList& names)
{
    // Walks up from the focus widget, because focus may sit in a child of a named control, such as
    // a radio button inside rgSeasons.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (names.contains(w->objectName()))
            return w->objectName();
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void layout_data();
    void layout();
    void stateAtCreation_data();
    void stateAtCreation();
    void centredWithTabOrder_data();
    void centredWithTabOrder();
    void okFollowsStationRange_data();
    void okFollowsStationRange();
    void choicesKeptBetweenShowings_data();
    void choicesKeptBetweenShowings();
    void taxonListStartsAtFirstTaxonEachShowing();
    void otherClosesCloseTaxonList_data();
    void otherClosesCloseTaxonList();
    void emptyTaxonListKeepsDialogOpen();
    void unreadableTaxonListIsReported();
};

void TestDialogs::initTestCase()
{
    // Registered before any dialog is made: stateAtCreation checks the family, and the laid-down
    // sizes assume this font.
    QVERIFY2(ui::ProgramFonts::registerTahoma(), "Tahoma is not installed (fonts-wine)");
}

void TestDialogs::layout_data()
{
    // -1: not laid down by the design.
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");

    // A row's tag is the dialog's number and the control's name, for example "1 spEdit1".
    const auto row = [](int dialog, const char* control, const char* parent, QRect geometry) {
        QTest::addRow("%d %s", dialog, control)
            << dialog << QString::fromLatin1(control) << QString::fromLatin1(parent) << geometry;
    };
    const char* const d1 = "DialogReportParams1";
    row(1, "rgSeasons", d1, {8, 8, 145, 89});
    row(1, "gbStations", d1, {160, 8, 121, 89});
    row(1, "Label1", "gbStations", {8, 24, -1, -1});
    row(1, "spEdit1", "gbStations", {40, 19, 65, 22});
    row(1, "Label2", "gbStations", {16, 53, -1, -1});
    row(1, "spEdit2", "gbStations", {40, 48, 65, 22});
    row(1, "Bevel1", d1, {288, 0, -1, 105});
    row(1, "btnOk", d1, {304, 8, 75, 25});
    row(1, "btnCancel", d1, {304, 40, 75, 25});
    const char* const d2 = "DialogReportParams2";
    row(2, "gbTaxon", d2, {0, 0, 281, 252});
    row(2, "DBNavigator1", "gbTaxon", {2, 15, 277, 25});
    row(2, "DBGridEh1", "gbTaxon", {2, 40, 277, 210});
    row(2, "rgSeasons", d2, {288, 0, 169, 89});
    row(2, "gbStations", d2, {288, 96, 169, 89});
    row(2, "Label1", "gbStations", {16, 24, -1, -1});
    row(2, "spEdit1", "gbStations", {40, 19, 65, 22});
    row(2, "Label2", "gbStations", {16, 53, -1, -1});
    row(2, "spEdit2", "gbStations", {40, 48, 65, 22});
    row(2, "OKBtn", d2, {290, 217, 75, 25});
    row(2, "CancelBtn", d2, {378, 215, 75, 25});
}

// pos() is relative to the parent that is checked just above.
void TestDialogs::layout()
{
    QFETCH(int, dialog);
    QFETCH(QString, control);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);

    // Geometry needs no database: the dialogs are made without a data module here.
    std::unique_ptr<QDialog> window;
    if (dialog == 1)
        window = std::make_unique<TDialogReportParams1>();
    else
        window = std::make_unique<TDialogReportParams2>();
    auto* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->pos(), geometry.topLeft());
    // A width or height of -1 is left unchecked, and only the position is compared.
    if (geometry.width() > 0)
        QCOMPARE(widget->width(), geometry.width());
    if (geometry.height() > 0)
        QCOMPARE(widget->height(), geometry.height());
}

void TestDialogs::stateAtCreation_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("cancelText");
    // The client size is also checked as both minimum and maximum, so the dialog can't be resized.
    QTest::newRow("by stations") << 1 << QSize(386, 105) << "btnOk"
                                 << "btnCancel"
                                 << "Cancel";
    // Dialog 2's Cancel carries a Russian text, while the OK text is the same in both dialogs.
    QTest::newRow("by taxa") << 2 << QSize(462, 252) << "OKBtn"
                             << "CancelBtn"
                             << "Отмена";
}

void TestDialogs::stateAtCreation()
{
    QFETCH(int, dialog);
    QFETCH(QSize, clientSize);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    QFETCH(QString, cancelText);
    Session session(Taxa);
    TDialogReportParams* d = session.dialog(dialog);

    QVERIFY(!d->isVisible());
    QVERIFY(d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("Request parameters"));
    QCOMPARE(d->minimumSize(), clientSize);
    QCOMPARE(d->maximumSize(), clientSize);
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(QFontInfo(d->font()).family(), QStringLiteral("Tahoma"));
    QCOMPARE(d->font().pixelSize(), 11);

    // "July - August", and a range that holds station 0 alone.
    QCOMPARE(d->rgSeasons->title(), QStringLiteral("Season"));
    const QStringList items{QStringLiteral("April - June"), QStringLiteral("July - August"),
                            QStringLiteral("September - November")};
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(d->seasonItem(i)->text(), items[i]);
        QCOMPARE(d->seasonItem(i)->isChecked(), i == 1);
    }
    // Season index 1 gives months 7..8. Later tests give 9..11 for index 2 and 4..6 for index 0.
    QCOMPARE(d->seasonIndex(), 1);
    QCOMPARE(d->seasonMonths().MONTH1, 7);
    QCOMPARE(d->seasonMonths().MONTH2, 8);
    QCOMPARE(d->gbStations->title(), QStringLiteral("Stations"));
    QCOMPARE(d->Label1->text(), QStringLiteral("From:"));
    QCOMPARE(d->Label2->text(), QStringLiteral("To:"));
    for (ui::SpinEdit* edit : {d->spEdit1, d->spEdit2}) {
        QCOMPARE(edit->minimum(), 0);
        QCOMPARE(edit->maximum(), 114);
        QCOMPARE(edit->singleStep(), 1);
        QCOMPARE(edit->value(), 0);
    }
    QCOMPARE(d->stationFrom(), 0);
    QCOMPARE(d->stationTo(), 0);

    auto* okButton = d->findChild<QPushButton*>(ok);
    auto* cancelButton = d->findChild<QPushButton*>(cancel);
    QVERIFY(okButton && cancelButton);
    QCOMPARE(okButton->text(), QStringLiteral("OK"));
    QVERIFY(okButton->isDefault());
    QVERIFY(!okButton->icon().isNull());
    QCOMPARE(cancelButton->text(), cancelText);
    QVERIFY(!cancelButton->icon().isNull());

    // OK follows the range at idle time also while the dialog is hidden.
    QVERIFY(waitForIdle(d));
    QVERIFY(okButton->isEnabled());
    // From 5 with To 0 is an empty range and disables OK. Setting To to 5 gives 5..5, so equal
    // ends are allowed.
    d->spEdit1->setValue(5);
    QVERIFY(waitForIdle(d));
    QVERIFY(!okButton->isEnabled());
    d->spEdit2->setValue(5);
    QVERIFY(waitForIdle(d));
    QVERIFY(okButton->isEnabled());

    // The taxon list stays closed until the dialog is first shown.
    if (dialog == 2) {
        TDialogReportParams2* d2 = session.dialog2();
        QCOMPARE(d2->TaxonID, 0);
        QVERIFY(!session.taxonList()->isActive());
        QCOMPARE(d2->DBNavigator1->visibleButtons(), ui::DBNavigator::First | ui::DBNavigator::Prior |
                                                         ui::DBNavigator::Next | ui::DBNavigator::Last);
        QVERIFY(d2->DBNavigator1->isFlat());
        QVERIFY(d2->DBNavigator1->showHints());
        QVERIFY(d2->DBGridEh1->isReadOnly());
        QVERIFY(d2->DBGridEh1->rowSelect());
        QCOMPARE(d2->DBGridEh1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

void TestDialogs::centredWithTabOrder_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("by stations") << 1 << QStringList{"rgSeasons", "spEdit1", "spEdit2", "btnOk", "btnCancel"};
    QTest::newRow("by taxa") << 2 << QStringList{"OKBtn",     "CancelBtn", "rgSeasons",
                                                 "DBGridEh1", "spEdit1",   "spEdit2"};
}

void TestDialogs::centredWithTabOrder()
{
    QFETCH(int, dialog);
    QFETCH(QStringList, order);
    Session session(Taxa);
    TDialogReportParams* d = session.dialog(dialog);

    QStringList reached;
    // A tolerance of 1 px allows for rounding when a size is odd.
    const auto result = showModal(d, [&] {
        const QPoint screenCentre = d->screen()->availableGeometry().center();
        const QPoint offCentre = d->frameGeometry().center() - screenCentre;
        QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), DeadlineMs);
        // The loop runs order.size() + 1 times, so the last Tab must come back to the first
        // control. With 5 controls, 6 names are reached and the 6th must equal the 1st.
        for (int i = 0; i <= order.size(); ++i) {
            reached << focusedControl(order);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    });
    // A failure inside the action was already reported, so nothing more is checked.
    if (!result)
        return;
    // The by-taxa order starts at OKBtn because OK holds the focus when that dialog shows.
    QCOMPARE(reached, order + QStringList{order.first()});
}

void TestDialogs::okFollowsStationRange_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("ok");
    QTest::newRow("by stations") << 1 << "btnOk";
    QTest::newRow("by taxa") << 2 << "OKBtn";
}

void TestDialogs::okFollowsStationRange()
{
    QFETCH(int, dialog);
    QFETCH(QString, ok);
    Session session(Taxa);
    TDialogReportParams* d = session.dialog(dialog);
    auto* okButton = d->findChild<QPushButton*>(ok);

    const auto accepted = showModal(d, [&] {
        QVERIFY(waitForIdle(d));
        QVERIFY(okButton->isEnabled());
        // Enter at once after the digit, before the idle moment could disable OK.
        typeInto(d->spEdit1, QStringLiteral("5"));
        QTest::keyClick(d->spEdit1, Qt::Key_Return);
        // Still up: Enter did not accept From 5 with To 0, although OK was still enabled at that
        // moment.
        QVERIFY(d->isVisible());
        QVERIFY(waitForIdle(d));
        QVERIFY(!okButton->isEnabled());

        // Typing "12" gives 5..12, "4" gives 5..4 and "5" gives 5..5, each checked after an idle
        // moment.
        typeInto(d->spEdit2, QStringLiteral("12"));
        QVERIFY(waitForIdle(d));
        QVERIFY(okButton->isEnabled());
        typeInto(d->spEdit2, QStringLiteral("4"));
        QVERIFY(waitForIdle(d));
        QVERIFY(!okButton->isEnabled());
        typeInto(d->spEdit2, QStringLiteral("5"));
        QVERIFY(waitForIdle(d));
        QVERIFY(okButton->isEnabled());
        // Return now accepts, and the range is kept as 5..5.
        QTest::keyClick(d->spEdit2, Qt::Key_Return);
    });
    if (!accepted)
        return;
    QVERIFY(*accepted);
    QCOMPARE(d->stationFrom(), 5);
    QCOMPARE(d->stationTo(), 5);
}

void TestDialogs::choicesKeptBetweenShowings_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("by stations") << 1 << "btnOk"
                                 << "btnCancel";
    QTest::newRow("by taxa") << 2 << "OKBtn"
                             << "CancelBtn";
}

void TestDialogs::choicesKeptBetweenShowings()
{
    QFETCH(int, dialog);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    Session session(Taxa);
    TDialogReportParams* d = session.dialog(dialog);
    auto* okButton = d->findChild<QPushButton*>(ok);
    auto* cancelButton = d->findChild<QPushButton*>(cancel);

    // To typed beyond the range counts as 114 once OK takes the focus from it.
    auto accepted = showModal(d, [&] {
        clickItem(d->seasonItem(2));
        typeInto(d->spEdit1, QStringLiteral("3"));
        typeInto(d->spEdit2, QStringLiteral("200"));
        // stationTo follows the typed text before clamping: 200 here, above the maximum of 114.
        QCOMPARE(d->stationTo(), 200);
        // 3..200 is a valid range, so OK is enabled once idle has run.
        QVERIFY(waitForIdle(d));
        QTest::mouseClick(okButton, Qt::LeftButton);
    });
    if (!accepted)
        return;
    QVERIFY(*accepted);
    QCOMPARE(d->seasonIndex(), 2);
    QCOMPARE(d->seasonMonths().MONTH1, 9);
    QCOMPARE(d->seasonMonths().MONTH2, 11);
    QCOMPARE(d->stationFrom(), 3);
    QCOMPARE(d->stationTo(), 114);

    accepted = showModal(d, [&] {
        // The second showing starts with season 2 and the clamped range 3..114 still in place.
        QVERIFY(d->seasonItem(2)->isChecked());
        QCOMPARE(d->spEdit1->text(), QStringLiteral("3"));
        QCOMPARE(d->spEdit2->text(), QStringLiteral("114"));
        clickItem(d->seasonItem(0));
        QTest::mouseClick(cancelButton, Qt::LeftButton);
    });
    if (!accepted)
        return;
    QVERIFY(!*accepted);
    // Cancel takes nothing back either: the dialog is never reset.
    QCOMPARE(d->seasonIndex(), 0);
    QCOMPARE(d->seasonMonths().MONTH1, 4);
    QCOMPARE(d->seasonMonths().MONTH2, 6);
    QCOMPARE(d->stationFrom(), 3);
    QCOMPARE(d->stationTo(), 114);
}

void TestDialogs::taxonListStartsAtFirstTaxonEachShowing()
{
    Session session(Taxa);
    TDialogReportParams2* d = session.dialog2();
    db::DataSet* list = session.taxonList();

    // First showing: OK holds the focus, so Enter takes the first taxon at once.
    auto accepted = showModal(d, [&] {
        QVERIFY(list->isActive());
        QCOMPARE(gridTexts(d->DBGridEh1),
                 (QStringList{QStringLiteral("Acartia bifilosa"), QStringLiteral("Calanus"),
                              QStringLiteral("Oithona similis")}));
        // A single column, titled in Russian.
        QCOMPARE(d->DBGridEh1->model()->columnCount(), 1);
        QCOMPARE(d->DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Таксон"));
        QCOMPARE(currentTaxonId(list), QVariant(3));
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->OKBtn));
        QTest::keyClick(d->OKBtn, Qt::Key_Return);
    });
    if (!accepted)
        return;
    QVERIFY(*accepted);
    QCOMPARE(d->TaxonID, 3);
    QCOMPARE(currentTaxonId(list), QVariant(3));

    // Second: the last taxon, clicked in the grid and confirmed by Enter there at once.
    accepted = showModal(d, [&] {
        QCOMPARE(currentTaxonId(list), QVariant(3));
        // The grid takes the focus first, so that Return goes to the grid, and Enter there accepts
        // the dialog.
        d->DBGridEh1->setFocus();
        clickRow(d->DBGridEh1, 2);
        QTest::keyClick(d->DBGridEh1, Qt::Key_Return);
    });
    if (!accepted)
        return;
    QVERIFY(*accepted);
    QCOMPARE(d->TaxonID, 40);
    // After OK the list stays open on the chosen row. Only the other ways out close it, as
    // otherClosesCloseTaxonList checks.
    QVERIFY(list->isActive());
    QCOMPARE(currentTaxonId(list), QVariant(40));

    // Third: the list starts again at its first taxon while TaxonID keeps the last choice.
    accepted = showModal(d, [&] {
        QCOMPARE(currentTaxonId(list), QVariant(3));
        QCOMPARE(d->DBGridEh1->currentIndex().row(), 0);
        QCOMPARE(d->TaxonID, 40);
        // Next moves from ID 3 to ID 12, the list being in ID order.
        d->DBNavigator1->button(ui::DBNavigator::Next)->click();
        QCOMPARE(currentTaxonId(list), QVariant(12));
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    if (!accepted)
        return;
    QVERIFY(*accepted);
    QCOMPARE(d->TaxonID, 12);
}

void TestDialogs::otherClosesCloseTaxonList_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestDialogs::otherClosesCloseTaxonList()
{
    QFETCH(QString, way);
    Session session(Taxa);
    TDialogReportParams2* d = session.dialog2();
    db::DataSet* list = session.taxonList();

    const auto accepted = showModal(d, [&] {
        d->DBNavigator1->button(ui::DBNavigator::Last)->click();
        QCOMPARE(currentTaxonId(list), QVariant(40));
        // Each way of closing other than OK must reject the dialog and close the list.
        if (way == QStringLiteral("cancel"))
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        else if (way == QStringLiteral("esc"))
            QTest::keyClick(d->DBGridEh1, Qt::Key_Escape);
        else
            d->close(); // what the window's close box sends
        QVERIFY(!d->isVisible());
    });
    if (!accepted)
        return;
    QVERIFY(!*accepted);
    // TaxonID stays 0, since only OK sets it, even with taxon 40 current in the list.
    QCOMPARE(d->TaxonID, 0);
    QVERIFY(!list->isActive());
}

void TestDialogs::emptyTaxonListKeepsDialogOpen()
{
    Session session(NoListedTaxa);
    TDialogReportParams2* d = session.dialog2();
    db::DataSet* list = session.taxonList();
    // Preset, to show that a failed OK leaves the earlier choice untouched.
    d->TaxonID = 12; // as an earlier OK left it

    QString message;
    const auto accepted = showModal(d, [&] {
        QVERIFY(list->isActive());
        QVERIFY(list->isEmpty());
        // Made while the dialog is the active modal widget, so this driver waits for the error box
        // and not for the dialog itself.
        ModalDriver box([&](QWidget* modal) {
            auto* messageBox = qobject_cast<QMessageBox*>(modal);
            QVERIFY(messageBox);
            QCOMPARE(messageBox->icon(), QMessageBox::Critical);
            message = messageBox->text();
            messageBox->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        // The click returns only after the box's loop has ended, so ran() is already settled here.
        QVERIFY2(box.ran(), "No error box");
        QVERIFY(d->isVisible());
        QCOMPARE(d->TaxonID, 12);
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    if (!accepted)
        return;
    QVERIFY(!*accepted);
    QVERIFY(!message.isEmpty());
    QCOMPARE(d->TaxonID, 12);
    QVERIFY(!list->isActive());
}

void TestDialogs::unreadableTaxonListIsReported()
{
    Session session(Taxa);
    TDialogReportParams2* d = session.dialog2();
    // Closing the connection before the showing makes the opening of the taxon list fail.
    session.module()->closeConnection();

    // The error box comes up from the dialog's own loop; closing it closes the dialog as Cancel.
    QString message;
    // Made before showModal() with no modal window up. The test requires the first new window this
    // driver catches to be the message box.
    ModalDriver box([&](QWidget* modal) {
        auto* messageBox = qobject_cast<QMessageBox*>(modal);
        QVERIFY(messageBox);
        message = messageBox->text();
        messageBox->button(QMessageBox::Ok)->click();
    });
    const bool accepted = d->showModal();
    QVERIFY2(box.ran(), "No error box");
    QVERIFY(!accepted);
    // The box's text must name the missing connection.
    QVERIFY2(message.contains(QStringLiteral("no open database connection")), qPrintable(message));
    QVERIFY(!d->isVisible());
    // TaxonID stays 0 and the dialog is hidden, just as after Cancel.
    QCOMPARE(d->TaxonID, 0);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
