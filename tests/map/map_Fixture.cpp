/*
 * Runs the program's main window against a demo database for the map tests. open() registers the
 * fonts, creates the database, puts its path in VELMAR_DATABASE, builds the data module and main
 * form, publishes them in the MainDataModule and MainForm globals, then waits for the window to be
 * active and two page datasets to be open; the destructor takes this down again. showPage,
 * stations, moveToStation and clickMap act on the open form, so they need a successful open()
 * first. driveModals and driveModal answer the modal windows a trigger raises, waitInLoop polls a
 * condition while events run, and rows and execute hand SQL to sqlprobe.
 */
#include "map_Fixture.h"

#include "DemoDatabase.h"
#include "MainDataModule.h"
#include "MainForm.h"
#include "SqlProbe.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <db/DataSet.h>
#include <db/Field.h>
#include <ui/ProgramFonts.h>

namespace maptest {

MainWindowFixture::MainWindowFixture() = default;

// The form is deleted while the module still exists. The global is cleared before the module is
// freed, so it never points at a destroyed object.
MainWindowFixture::~MainWindowFixture()
{
    delete m_form.data();
    MainDataModule = nullptr;
    m_module.reset();
}

// error must not be null, since it is written on every failure. prepare runs on the new database's
// parameters before the data module is built. An exception from building the database or the
// module becomes the error text, and what was already built is left for the destructor to remove.
bool MainWindowFixture::open(QString* error, const std::function<void(const fb::ConnectionParams&)>& prepare)
{
    if (!ui::ProgramFonts::registerTahoma() || !ui::ProgramFonts::registerMsSansSerif()) {
        *error = QStringLiteral("the program's fonts are not installed (fonts-wine)");
        return false;
    }
    try {
        m_database = std::make_unique<DemoDatabase>();
        if (prepare)
            prepare(m_database->params());
        // The path must be set before TMainDataModule is built.
        qputenv("VELMAR_DATABASE", m_database->path().toLocal8Bit());
        m_module = std::make_unique<TMainDataModule>();
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    MainDataModule = m_module.get();
    auto* form = new TMainForm(QStringList{QStringLiteral("velmar")});
    MainForm = form;
    m_form = form;
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form)) {
        *error = QStringLiteral("the main window didn't become active");
        return false;
    }
    TMainDataModule* m = m_module.get();
    // Both pages' datasets get up to 10 s to open.
    if (!QTest::qWaitFor([m] { return m->dtsDetails->isActive() && m->dtsBenthos->isActive(); }, 10000)) {
        *error = QStringLiteral("the pages' datasets weren't read");
        return false;
    }
    return true;
}

TMainForm* MainWindowFixture::form() const
{
    return static_cast<TMainForm*>(m_form.data());
}

const fb::ConnectionParams& MainWindowFixture::params() const
{
    return m_database->params();
}

// The tab is clicked at its centre instead of setting the index, so the switch goes the way a
// user's click does. The QVERIFY and QCOMPARE checks leave this void function early on failure.
void MainWindowFixture::showPage(Page page)
{
    auto* pages = m_form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCOMPARE(pages->currentIndex(), int(page));
}

// The Zooplankton page uses its own dataset, and every other page uses dtsSamples2.
db::DataSet* MainWindowFixture::stations(Page page) const
{
    return page == Zooplankton ? m_module->dtsStations : m_module->dtsSamples2;
}

db::DataSet* MainWindowFixture::coordinates(Page page) const
{
    return page == Zooplankton ? m_module->dtsCoordinates1 : m_module->dtsCoordinates2;
}

// The station's first visit, ordered by date and then ID, is taken from the page's visits table.
// The date-window dataset is then stepped from its first row to the window whose FROM_DATE to
// TILL_DATE range, ends included, holds that date. For example, a visit on 5 March skips a window
// ending 28 February and stops at one running from 1 March to 31 May. After the station list has
// reloaded for that window, the visit is found by ID.
bool MainWindowFixture::moveToStation(Page page, int station, const QString& letter, QString* error)
{
    const QString visits = page == Zooplankton ? QStringLiteral("STATIONS_P") : QStringLiteral("SAMPLES_BE");
    const QList<QVariantList> found =
        rows(params(),
             QStringLiteral(R"(SELECT FIRST 1 ID, "DATE" FROM %1 WHERE STATION = ? AND ST_CHAR = ?
                                         ORDER BY "DATE", ID)")
                 .arg(visits),
             {station, letter});
    if (found.isEmpty()) {
        *error = QStringLiteral("station %1%2 has no visit").arg(station).arg(letter);
        return false;
    }
    const QVariant id = found.first().at(0);
    const QDate date = found.first().at(1).toDate();
    db::DataSet* windows = page == Zooplankton ? m_module->dtsSeasons : m_module->dtsYears;
    windows->first();
    while (!(windows->field(QStringLiteral("FROM_DATE"))->value().toDate() <= date &&
             date <= windows->field(QStringLiteral("TILL_DATE"))->value().toDate())) {
        // The search stops at the last row instead of moving past it.
        if (windows->currentRow() + 1 >= windows->recordCount()) {
            *error = QStringLiteral("no date window holds %1").arg(date.toString());
            return false;
        }
        windows->next();
    }
    db::DataSet* list = stations(page);
    const QVariant from = windows->field(QStringLiteral("FROM_DATE"))->value();
    // The list follows its master 300 ms after the move.
    if (!waitInLoop([list, from] {
            return list->isActive() && list->paramValue(QStringLiteral("FROM_DATE")) == from;
        })) {
        *error = QStringLiteral("the station list didn't follow the date window");
        return false;
    }
    if (!list->locate(QStringLiteral("ID"), id)) {
        *error = QStringLiteral("visit %1 is not listed").arg(id.toInt());
        return false;
    }
    return true;
}

void MainWindowFixture::clickMap()
{
    auto* button = m_form->findChild<QToolButton*>(QStringLiteral("tbtnMap"));
    QVERIFY(button);
    // The button can stay disabled for a time after the move, so it is polled before the click.
    QVERIFY2(waitInLoop([button] { return button->isEnabled(); }), "the Map button stays disabled");
    QTest::mouseClick(button, Qt::LeftButton);
}

// The modal window already open at the start goes into handled, so it is never acted on. The timer
// only fires while trigger runs an event loop, such as a dialog's exec. Each new visible modal is
// recorded once, by object name, or by class name if it has none or is a message box. The n-th
// modal gets actions[n-1], and any beyond the list are only recorded. Afterwards the scope guard
// rejects a dialog that is still showing, or closes any other window.
QStringList driveModals(const std::function<void()>& trigger,
                        const QList<std::function<void(QWidget*)>>& actions)
{
    QStringList came;
    QList<QPointer<QWidget>> handled{QApplication::activeModalWidget()};
    bool busy = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // An action's own modal loop runs this timer too.
        if (busy || !modal || !modal->isVisible() || handled.contains(modal))
            return;
        handled.append(modal);
        came.append(modal->objectName().isEmpty() || qobject_cast<QMessageBox*>(modal)
                        ? QString::fromLatin1(modal->metaObject()->className())
                        : modal->objectName());
        QPointer<QWidget> window = modal;
        const auto closeIt = qScopeGuard([window] {
            if (!window || !window->isVisible())
                return;
            if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->reject();
            else
                window->close();
        });
        // came already holds this modal, so its action sits at came.size() - 1.
        if (came.size() <= actions.size()) {
            busy = true;
            actions.at(came.size() - 1)(modal);
            busy = false;
        }
    });
    poll.start();
    trigger();
    poll.stop();
    return came;
}

QString driveModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& action)
{
    const QStringList came = driveModals(trigger, {action});
    // Every modal that came is listed, joined by commas; if none came, the result is a null
    // string.
    return came.isEmpty() ? QString() : came.join(QLatin1Char(','));
}

// The condition is checked once before any loop starts. After that it is polled every 10 ms until
// a single shot ends the loop at the time limit. The last check decides, so a condition that turns
// true just at the limit still counts.
bool waitInLoop(const std::function<bool()>& condition, int milliseconds)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

// Both helpers pass their arguments unchanged to sqlprobe.
QList<QVariantList> rows(const fb::ConnectionParams& params, const QString& sql, const QVariantList& values)
{
    return sqlprobe::rows(params, sql, values);
}

void execute(const fb::ConnectionParams& params, const QString& sql, const QVariantList& values)
{
    sqlprobe::execute(params, sql, values);
}

} // namespace maptest
