/*
 * Shows critical message boxes titled with the executable's base name. The text comes from the
 * data module's error handler, or, when no module exists, from a default handler that has no
 * lost-connection handling.
 */
#include "ApplicationError.h"

#include "DatabaseErrorHandler.h"
#include "MainDataModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {

DatabaseErrorHandler errorHandler()
{
    // MainDataModule is a QPointer, so it is null once the module is gone.
    return MainDataModule ? MainDataModule->pFibErrorHandler1 : DatabaseErrorHandler{};
}

void showErrorText(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, applicationTitle(), text, QMessageBox::Ok);
}

} // namespace

QString applicationTitle()
{
    // baseName stops at the first dot: "/opt/app/Chart.exe" gives "Chart".
    return QFileInfo(QCoreApplication::applicationFilePath()).baseName();
}

void showApplicationError(QWidget* parent, const std::exception& error)
{
    const DatabaseErrorHandler handler = errorHandler();
    showErrorText(parent, handler.messageOf(error));
    // The box is modal and shown first, so any lost-connection handling starts only after it is
    // closed.
    handler.handle(error);
}

void showUnknownApplicationError(QWidget* parent)
{
    showErrorText(parent, errorHandler().messageOfUnknown());
}
