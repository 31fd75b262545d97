/*
 * Builds the program's data module and main window on the fixture's copy of the demo database,
 * then moves a page to a chosen sample by locating rows in the chained datasets, waiting up to ten
 * seconds at each link for the data to be read. SQL helpers read the same database through their
 * own connection to find the season, visit or year a sample belongs to. whileModal drives a call
 * that opens modal windows, giving each new one to its check from a 10 ms poll and then closing
 * it, with a deadline that closes whatever is left.
 */
#include "ChartFixture.h"

#include "MainDataModule.h"
#include "MainForm.h"
#include "SqlProbe.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <db/DataSet.h>

namespace {

// Each wait below gets this long, ten seconds, before it counts as failed.
constexpr int ReadDeadlineMs = 10000;

// Waits until `reached`; false with `what` in `error` when it isn't in time.
bool waitUntil(const std::function<bool()>& reached, const QString& what, QString* error)
{
    // qWaitFor keeps processing events while it polls, so queued reads can finish meanwhile.
    if (QTest::qWaitFor(reached, ReadDeadlineMs))
        return true;
    *error = what;
    return false;
}

} // namespace

ChartFixture::~ChartFixture()
{
    // The window is deleted before the data module it was built on; if it is already gone, the
    // QPointer is null and the delete does nothing.
    delete m_form.data();
    m_module.reset();
}

bool ChartFixture::open(QString* error)
{
    // Set before the module is made, so the module opens this fixture's copy of the database.
    qputenv("VELMAR_DATABASE", m_database.path().toLocal8Bit());
    // A module that can't be built throws; its message becomes the error and no window is made.
    try {
        m_module = std::make_unique<TMainDataModule>();
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    // The globals point at the fixture's objects, as start-up would set them.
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
    // open succeeds only once both pages' datasets are active, and fails with this reason after
    // the deadline.
    return waitUntil([m] { return m->dtsPlankton->isActive() && m->dtsBenthos->isActive(); },
                     QStringLiteral("the pages' datasets weren't read"), error);
}

TMainForm* ChartFixture::form() const
{
    return static_cast<TMainForm*>(m_form.data());
}

QList<QVariantList> ChartFixture::rows(const QString& sql, const QVariantList& values) const
{
    return sqlprobe::rows(m_database.params(), sql, values);
}

QVariant ChartFixture::value(const QString& sql, const QVariantList& values) const
{
    return sqlprobe::value(m_database.params(), sql, values);
}

void ChartFixture::execute(const QString& sql, const QVariantList& values) const
{
    sqlprobe::execute(m_database.params(), sql, values);
}

int ChartFixture::sampleWithCategories(int kind, int categories) const
{
    // Kind 0 asks the plankton procedure and any other kind the benthos one; the lowest sample id
    // with exactly `categories` rows wins, and -1 means no sample has that many.
    const QString sql =
        kind == 0 ? QStringLiteral("SELECT FIRST 1 S.ID FROM SAMPLES_PL S "
                                   "WHERE (SELECT COUNT(*) FROM CHART_PL_PROCEDURE(S.ID)) = ? ORDER BY S.ID")
                  : QStringLiteral("SELECT FIRST 1 S.ID FROM SAMPLES_BE S "
                                   "WHERE (SELECT COUNT(*) FROM CHART_BE_PROCEDURE(S.ID)) = ? ORDER BY S.ID");
    const QVariant id = value(sql, {categories});
    return id.isNull() ? -1 : id.toInt();
}

bool ChartFixture::goToSample(int kind, int sampleId, QString* error)
{
    auto* pages = form()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // The tab index is the kind: 0 the zooplankton page, 1 the zoobenthos page.
    pages->setCurrentIndex(kind);
    return kind == 0 ? goToPlanktonSample(sampleId, error) : goToBenthosSample(sampleId, error);
}

bool ChartFixture::goToPlanktonSample(int sampleId, QString* error)
{
    TMainDataModule* m = m_module.get();
    // Finds the sample's visit and the season whose date range holds the visit's date, the
    // earliest-starting one if several do.
    const QList<QVariantList> found =
        rows(QStringLiteral(
                 "SELECT V.ID, (SELECT FIRST 1 SEASON_ID FROM SEASONS WHERE V.\"DATE\" BETWEEN FROM_DATE "
                 "AND TILL_DATE ORDER BY FROM_DATE) FROM SAMPLES_PL S JOIN STATIONS_P V ON V.ID = "
                 "S.STATION WHERE S.ID = ?"),
             {sampleId});
    if (found.isEmpty() || found.first().value(1).isNull()) {
        *error = QStringLiteral("sample %1 has no visit in a season").arg(sampleId);
        return false;
    }
    const QVariant visit = found.first().value(0);
    const QVariant season = found.first().value(1);
    // Making the season current is what starts the reading of its visits.
    if (!m->dtsSeasons->locate(QStringLiteral("SEASON_ID"), season)) {
        *error = QStringLiteral("season %1 not found").arg(season.toString());
        return false;
    }
    // The visits are read once the season's wait has ended; the samples and counts follow.
    return waitUntil([&] { return m->dtsStations->locate(QStringLiteral("ID"), visit); },
                     QStringLiteral("visit %1 wasn't read").arg(visit.toInt()), error) &&
           followSample(m->dtsSamples1, m->dtsPlankton, sampleId, error);
}

bool ChartFixture::goToBenthosSample(int sampleId, QString* error)
{
    TMainDataModule* m = m_module.get();
    // The year whose range holds the sample's date; locating it makes it current for the sample
    // chain below.
    const QVariant year =
        value(QStringLiteral("SELECT FIRST 1 Y.ID FROM SAMPLES_BE S JOIN YEARS Y ON S.\"DATE\" "
                             "BETWEEN Y.FROM_DATE AND Y.TILL_DATE WHERE S.ID = ?"),
              {sampleId});
    if (year.isNull() || !m->dtsYears->locate(QStringLiteral("ID"), year)) {
        *error = QStringLiteral("sample %1 has no year").arg(sampleId);
        return false;
    }
    return followSample(m->dtsSamples2, m->dtsBenthos, sampleId, error);
}

bool ChartFixture::followSample(db::DataSet* samples, db::DataSet* counts, int sampleId, QString* error)
{
    // Each link waits in turn: the sample row must be found and made current, then the counts
    // dataset must be active with its ID parameter equal to that sample.
    return waitUntil([&] { return samples->locate(QStringLiteral("ID"), sampleId); },
                     QStringLiteral("sample %1 wasn't read").arg(sampleId), error) &&
           waitUntil(
               [&] { return counts->isActive() && counts->paramValue(QStringLiteral("ID")) == sampleId; },
               QStringLiteral("the counts of sample %1 weren't read").arg(sampleId), error);
}

bool whileModal(const std::function<void()>& open, const QList<ModalCheck>& checks, int deadlineMs)
{
    // Whatever was modal before the call is left alone; closing stops there.
    QWidget* const before = QApplication::activeModalWidget();
    QList<QPointer<QWidget>> handled;
    const auto closeNewModals = [before] {
        // Innermost first, down to what was modal before.
        for (int guard = 0; guard < 8; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == before)
                return;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            QCoreApplication::processEvents();
        }
    };
    QTimer poll;
    poll.setInterval(10);
    // Every 10 ms a window that is new, visible and not yet handled gets the next check, so the
    // nth new window gets the nth check, and it is then closed with any windows above it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible() || handled.contains(modal))
            return;
        handled.append(modal);
        // Polling stops once every check has had its window.
        if (handled.size() == checks.size())
            poll.stop();
        checks[handled.size() - 1](modal);
        closeNewModals();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    bool late = false;
    // At the deadline nothing more is checked and every still-open new window is closed, so open()
    // can return.
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        late = true;
        poll.stop();
        closeNewModals();
    });
    poll.start();
    deadline.start(deadlineMs);
    // open() returns only after its modal windows end; both timers fire inside their nested event
    // loops meanwhile.
    open();
    poll.stop();
    deadline.stop();
    // True only when each check got its own window and the deadline never passed.
    return handled.size() == checks.size() && !late;
}
