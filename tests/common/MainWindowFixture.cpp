/*
 * Drives the application's main window in tests against a private copy of the demo database. The
 * constructor makes that copy. open registers the program's fonts, points VELMAR_DATABASE at the
 * copy, builds the data module and the form, and waits until the window is active and three page
 * datasets are open. close deletes the form, then the module. stored, storedRows and execute reach
 * the copy through sqlprobe. The free helpers activate the widget's window before clicking and
 * report failures with the HELPER_ macros, so a caller's QVERIFY stops the test.
 */
#include "MainWindowFixture.h"

#include "DemoDatabase.h"
#include "HelperChecks.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "SqlProbe.h"

#include <QAbstractScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <ui/ApplicationEvents.h>
#include <ui/DBGrid.h>
#include <ui/DBTreeView.h>
#include <ui/ProgramFonts.h>

// The program name comes first, as in argv, followed by the edit switch.
QStringList MainWindowFixture::editSwitchCommandLine()
{
    return {QStringLiteral("velmar"), TMainForm::editSwitch()};
}

// DemoDatabase throws fb::Error when it can't make its folder or copy, so the fixture then fails
// to construct.
MainWindowFixture::MainWindowFixture() : m_database(std::make_unique<DemoDatabase>()) {}

MainWindowFixture::~MainWindowFixture()
{
    close();
}

bool MainWindowFixture::open(QString* error, const QStringList& arguments)
{
    // As the application does when it starts.
    if (!ui::ProgramFonts::registerTahoma() || !ui::ProgramFonts::registerMsSansSerif()) {
        *error = QStringLiteral("the program's fonts are not installed (fonts-wine)");
        return false;
    }
    // Set before the data module is constructed below.
    qputenv("VELMAR_DATABASE", m_database->path().toLocal8Bit());
    try {
        m_module = std::make_unique<TMainDataModule>();
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    // Both globals are assigned before the next widget is built, so they are already in place
    // while TMainForm's constructor runs.
    MainDataModule = m_module.get();
    auto* form = new TMainForm(arguments);
    MainForm = form;
    m_form = form;
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form)) {
        *error = QStringLiteral("the window didn't become active");
        return false;
    }
    TMainDataModule* m = m_module.get();
    // Waits up to 10 seconds for the details, taxon and benthos datasets to be active.
    if (!QTest::qWaitFor(
            [m] {
                return m->dtsDetails->isActive() && m->dtsTaxonsP2->isActive() && m->dtsBenthos->isActive();
            },
            10000)) {
        *error = QStringLiteral("the datasets of the pages weren't read");
        return false;
    }
    return true;
}

void MainWindowFixture::close()
{
    // The form is deleted first, while the module it was built alongside still exists.
    delete m_form.data();
    m_module.reset();
}

TMainForm* MainWindowFixture::form() const
{
    return static_cast<TMainForm*>(m_form.data());
}

const fb::ConnectionParams& MainWindowFixture::databaseParams() const
{
    return m_database->params();
}

QString MainWindowFixture::databasePath() const
{
    return m_database->path();
}

bool MainWindowFixture::setEditMode(bool on)
{
    auto* button = find<QToolButton>("tbtnEdit");
    HELPER_VERIFY(button && button->isVisible());
    // Clicks only when the state differs, so the call leaves edit mode as asked whatever the
    // starting state.
    if (button->isChecked() != on)
        QTest::mouseClick(button, Qt::LeftButton);
    HELPER_COMPARE(button->isChecked(), on);
    return true;
}

bool MainWindowFixture::showPage(int index)
{
    return clickTab(find<QTabWidget>("PageControl1"), index);
}

bool MainWindowFixture::reactivate()
{
    HELPER_VERIFY(m_form);
    m_form->activateWindow();
    HELPER_VERIFY(QTest::qWaitForWindowActive(m_form));
    return true;
}

QVariant MainWindowFixture::stored(const QString& sql, const QVariantList& values) const
{
    return sqlprobe::value(m_database->params(), sql, values);
}

QList<QVariantList> MainWindowFixture::storedRows(const QString& sql, const QVariantList& values) const
{
    return sqlprobe::rows(m_database->params(), sql, values);
}

void MainWindowFixture::execute(const QString& sql, const QVariantList& values) const
{
    sqlprobe::execute(m_database->params(), sql, values);
}

namespace {

// The offscreen platform doesn't give the activation back when a modal dialog closes.
bool activateWindowOf(QWidget* widget)
{
    // Returns at once when the window is already active; otherwise it activates the window and
    // waits for that.
    QWidget* window = widget->window();
    if (window->isActiveWindow())
        return true;
    window->activateWindow();
    HELPER_VERIFY(QTest::qWaitForWindowActive(window));
    return true;
}

} // namespace

bool clickButton(ui::DBNavigator* navigator, ui::DBNavigator::Button button)
{
    HELPER_VERIFY(navigator);
    QToolButton* b = navigator->button(button);
    // A hidden or disabled button fails the check rather than taking a click that does nothing.
    HELPER_VERIFY(b && b->isVisible() && b->isEnabled());
    if (!activateWindowOf(b))
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

bool clickCell(ui::DBGrid* grid, int row, int column)
{
    HELPER_VERIFY(grid);
    const QModelIndex index = grid->model()->index(row, column);
    HELPER_VERIFY(index.isValid());
    if (!activateWindowOf(grid))
        return false;
    // Scrolling first puts the cell inside the viewport, so the click lands on the centre of its
    // visual rectangle.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    return true;
}

bool clickNode(ui::DBTreeView* tree, const QModelIndex& node)
{
    HELPER_VERIFY(tree && node.isValid());
    if (!activateWindowOf(tree))
        return false;
    tree->scrollTo(node);
    const QRect r = tree->visualRect(node);
    HELPER_VERIFY(!r.isEmpty());
    // Clicks 8 pixels right of the item's left edge, at its vertical middle.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
    return true;
}

bool clickInto(QWidget* widget)
{
    HELPER_VERIFY(widget);
    if (!activateWindowOf(widget))
        return false;
    QWidget* target = widget;
    // A scroll area takes mouse input on its viewport, not on the frame, and the click goes to (4,
    // 4) there.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        target = area->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, 4));
    return true;
}

bool clickTab(QTabWidget* pages, int index)
{
    HELPER_VERIFY(pages);
    if (!activateWindowOf(pages))
        return false;
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    // Passes only when the click really made `index` the current page.
    HELPER_COMPARE(pages->currentIndex(), index);
    return true;
}

bool waitForIdle(QWidget* window)
{
    HELPER_VERIFY(window);
    auto* events = window->findChild<ui::ApplicationEvents*>(QStringLiteral("ApplicationEvents1"));
    HELPER_VERIFY(events);
    // The spy is set up before the event is posted, so an idle signal that follows at once is
    // still caught; idle.wait allows up to 3 seconds.
    QSignalSpy idle(events, &ui::ApplicationEvents::idle);
    // Something to handle, so that an idle moment follows.
    QCoreApplication::postEvent(window, new QEvent(QEvent::User));
    HELPER_VERIFY(idle.wait(3000));
    return true;
}

int rowOf(ui::DBGrid* grid, const QString& field, const QString& text)
{
    const int column = grid->columnOf(field);
    if (column < 0)
        return -1;
    // A linear scan that returns the first row whose displayed text equals `text`, or -1 when the
    // field has no column or no row matches.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, column).data().toString() == text)
            return row;
    return -1;
}

QString cellText(ui::DBGrid* grid, int row, const QString& field)
{
    const int column = grid->columnOf(field);
    // Gives an empty string when the grid has no column for the field.
    return column < 0 ? QString() : grid->model()->index(row, column).data().toString();
}
