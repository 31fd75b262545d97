#include "DialogReportParams1.h"

#include <QFrame>
#include <QPushButton>
#include <QRadioButton>

QPointer<TDialogReportParams1> DialogReportParams1;

TDialogReportParams1::TDialogReportParams1(QWidget* parent)
    : TDialogReportParams("DialogReportParams1", {ClientWidth, ClientHeight}, parent)
{
    addSeasons({8, 8, 145, 89});
    addStations({160, 8, 121, 89}, 8);

    // The left edge of the strip that holds the buttons.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(288, 0, 2, ClientHeight);

    btnOk = addOkButton("btnOk", {304, 8, 75, 25});
    btnCancel = addCancelButton("btnCancel", tr("Cancel"), {304, 40, 75, 25});

    // The season comes first in the tab order.
    seasonItem(seasonIndex())->setFocus(Qt::OtherFocusReason);
}
