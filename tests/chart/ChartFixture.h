#pragma once
// The main window as start-up makes it, on a private copy of the demo database, with helpers
// that move a page to a given sample and that act on the modal windows the chart opens.

#include "DemoDatabase.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

class TMainDataModule;
namespace db {
class DataSet;
}
class TMainForm;
class QWidget;

class ChartFixture
{
public:
    ChartFixture() = default;
    ~ChartFixture();
    ChartFixture(const ChartFixture&) = delete;
    ChartFixture& operator=(const ChartFixture&) = delete;

    // Makes the data module and the main window and waits until both pages have read their
    // data; false with the reason in `error`.
    bool open(QString* error);

    TMainDataModule* module() const { return m_module.get(); }
    TMainForm* form() const;

    // What the database holds, read and written through a connection of its own.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) const;
    QVariant value(const QString& sql, const QVariantList& values = {}) const;
    void execute(const QString& sql, const QVariantList& values = {}) const;

    // Shows the page of `kind` (0 zooplankton, 1 zoobenthos) with sample `sampleId` current,
    // waiting for the chain below to be read; false with the reason in `error`.
    bool goToSample(int kind, int sampleId, QString* error);
    // The first sample of `kind` for which the chart procedure returns `categories` rows.
    int sampleWithCategories(int kind, int categories) const;

private:
    bool goToPlanktonSample(int sampleId, QString* error);
    bool goToBenthosSample(int sampleId, QString* error);
    // Makes `sampleId` current in `samples` once they hold it and waits for its counts.
    static bool followSample(db::DataSet* samples, db::DataSet* counts, int sampleId, QString* error);

    DemoDatabase m_database;
    std::unique_ptr<TMainDataModule> m_module;
    QPointer<QWidget> m_form;
};

using ModalCheck = std::function<void(QWidget*)>;

// Calls `open`, which shows modal windows one after another, and runs the checks in turn on
// each new one once it is up. Each window is closed after its check in any case, and every one
// still open when the deadline passes. False unless every check found its window in time.
bool whileModal(const std::function<void()>& open, const QList<ModalCheck>& checks, int deadlineMs = 20000);
inline bool whileModal(const std::function<void()>& open, const ModalCheck& check, int deadlineMs = 20000)
{
    return whileModal(open, QList<ModalCheck>{check}, deadlineMs);
}
