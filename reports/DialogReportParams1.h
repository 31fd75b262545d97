#pragma once

#include "DialogReportParams.h"

#include <QPointer>

class QFrame;

// The modal parameter dialog of the report by stations: a season and a range of station numbers.
// Created once at start-up and kept hidden until the report action shows it (showModal()); the
// action then reads the choices through TDialogReportParams.
class TDialogReportParams1 : public TDialogReportParams
{
    Q_OBJECT

public:
    explicit TDialogReportParams1(QWidget* parent = nullptr);

    static constexpr int ClientWidth = 386;
    static constexpr int ClientHeight = 105;

    QFrame* Bevel1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The one instance, empty until created and again once destroyed.
extern QPointer<TDialogReportParams1> DialogReportParams1;
