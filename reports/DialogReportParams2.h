#pragma once

#include "DialogReportParams.h"

#include <QPointer>
#include <exception>

class QGroupBox;

namespace db {
class DataSet;
class DataSource;
} // namespace db

namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

// The modal parameter dialog of the report by taxa: a season, a range of station numbers and one
// taxon of the data module's list dtsReport20 (through dsReport20). Created once at start-up,
// after the data module, and kept hidden until the report action shows it (showModal()).
//
// Each showing opens the list afresh on its first taxon. Closing with OK stores the ID of the
// current taxon in TaxonID and leaves the list open on it, for the report to print its name;
// OK on an empty list shows an error and the dialog stays open. Any other close (Cancel, Esc,
// the close box) closes the list and leaves TaxonID alone.
class TDialogReportParams2 : public TDialogReportParams
{
    Q_OBJECT

public:
    explicit TDialogReportParams2(QWidget* parent = nullptr);

    // The taxon chosen by the last OK; 0 before the first.
    qint32 TaxonID = 0;

    static constexpr int ClientWidth = 462;
    static constexpr int ClientHeight = 252;

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QGroupBox* gbTaxon = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;
    ui::DBGrid* DBGridEh1 = nullptr;

    void FormShow();

protected:
    bool FormClose(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    db::DataSet* taxonList() const;
    void showListError(const std::exception_ptr& failure);

    QPointer<db::DataSource> m_taxa;
};

// The one instance, empty until created and again once destroyed.
extern QPointer<TDialogReportParams2> DialogReportParams2;
