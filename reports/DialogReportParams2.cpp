#include "DialogReportParams2.h"

#include <ApplicationError.h>
#include <MainDataModule.h>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <db/DataSet.h>
#include <db/DataSource.h>
#include <db/Field.h>
#include <ui/DBGrid.h>
#include <ui/DBNavigator.h>

QPointer<TDialogReportParams2> DialogReportParams2;

TDialogReportParams2::TDialogReportParams2(QWidget* parent)
    : TDialogReportParams("DialogReportParams2", {ClientWidth, ClientHeight}, parent),
      m_taxa(MainDataModule ? MainDataModule->dsReport20 : nullptr)
{
    // Made in tab order: OK first, so that Enter at once confirms the first taxon.
    OKBtn = addOkButton("OKBtn", {290, 217, 75, 25});
    CancelBtn = addCancelButton("CancelBtn", tr("Отмена"), {378, 215, 75, 25});
    addSeasons({288, 0, 169, 89});

    gbTaxon = new QGroupBox(tr("Taxon"), this);
    gbTaxon->setObjectName(QStringLiteral("gbTaxon"));
    gbTaxon->setGeometry(0, 0, 281, ClientHeight);

    DBNavigator1 = new ui::DBNavigator(gbTaxon);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons(ui::DBNavigator::First | ui::DBNavigator::Prior | ui::DBNavigator::Next |
                                    ui::DBNavigator::Last);
    DBNavigator1->setFlat(true);
    DBNavigator1->setShowHints(true);
    DBNavigator1->setGeometry(2, 15, 277, 25);
    DBNavigator1->setDataSource(m_taxa);

    DBGridEh1 = new ui::DBGrid(gbTaxon);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBGridEh1->setTabKeyNavigation(false); // Tab leaves the grid
    // Not fixed: the one column takes the grid's whole width.
    DBGridEh1->setColumns({ui::GridColumn(QStringLiteral("TAXON"))});
    DBGridEh1->setGeometry(2, 40, 277, 210);
    DBGridEh1->setDataSource(m_taxa);
    const auto showError = [this](const std::exception& error) { showApplicationError(this, error); };
    connect(DBNavigator1, &ui::DBNavigator::errorOccurred, this, showError);
    connect(DBGridEh1, &ui::DBGrid::errorOccurred, this, showError);

    addStations({288, 96, 169, 89}, 16);

    OKBtn->setFocus(Qt::OtherFocusReason);
}

db::DataSet* TDialogReportParams2::taxonList() const
{
    return m_taxa ? m_taxa->dataSet() : nullptr;
}

void TDialogReportParams2::showEvent(QShowEvent* event)
{
    TDialogReportParams::showEvent(event);
    // Not when the window system merely shows it again (restored from minimised).
    if (!event->spontaneous())
        FormShow();
}

void TDialogReportParams2::FormShow()
{
    db::DataSet* list = taxonList();
    if (!list)
        return;
    try {
        // Read afresh: a showing starts at the first taxon even when the last report left the
        // list open on its choice.
        list->close();
        list->open();
    } catch (...) {
        // Not from inside show(): a dialog closed before its loop runs would leave exec() waiting.
        QMetaObject::invokeMethod(
            this,
            [this, failure = std::current_exception()] {
                showListError(failure);
                if (isVisible())
                    reject();
            },
            Qt::QueuedConnection);
    }
}

bool TDialogReportParams2::FormClose(int result)
{
    db::DataSet* list = taxonList();
    if (result != Accepted) {
        try {
            if (list)
                list->close();
        } catch (...) {
            showListError(std::current_exception());
        }
        return true;
    }
    try {
        // A row clicked just before Enter becomes the list's current row first.
        DBGridEh1->updateRecord();
        if (!list || !list->isActive() || list->isEmpty()) {
            QMessageBox::critical(this, applicationTitle(),
                                  tr("There is no taxon to choose: the list of taxa is empty."));
            return false;
        }
        TaxonID = list->field(QStringLiteral("ID"))->value().toInt();
    } catch (...) {
        showListError(std::current_exception());
        return false;
    }
    return true;
}

void TDialogReportParams2::showListError(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        showApplicationError(this, error);
    } catch (...) {
        showUnknownApplicationError(this);
    }
}
