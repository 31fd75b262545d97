#pragma once

#include "PdfExport.h"
#include "PreparedReport.h"
#include "PreviewWindow.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace report {

class DataCursor;
class DataLink;
class PrinterAccess;

// A report: its template (a file, read on first use and never changed), the data links its
// expressions name, and the PDF export its preview offers. Each run discards the pages of the
// one before.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    void setTemplateFile(const QString& path);
    const QString& templateFile() const { return m_templateFile; }
    // Throws TemplateError when the file can't be read.
    std::shared_ptr<const Template> reportTemplate();

    // A link is reached by its objectName. The report doesn't own it.
    void addDataLink(DataLink* link);
    void addDataCursor(const QString& name, DataCursor* cursor);

    void setPdfExport(PdfExport* pdfExport);
    PdfExport* pdfExport() const { return m_pdfExport; }
    void setPrinterAccess(std::shared_ptr<PrinterAccess> access);
    void setErrorHandler(PreviewWindow::ErrorHandler handler);

    // Called after each row of a master band with the pages so far; throwing gives the build up.
    using BuildProgress = std::function<void(const PreparedReport& pagesSoFar)>;
    // Builds the pages at once. Throws what the template, the data or `progress` throw.
    std::shared_ptr<const PreparedReport> prepareReport(const BuildProgress& progress = {});
    // Opens the modal preview at once, builds the pages while it shows and returns when it has
    // been closed. Errors are shown by the error handler.
    void showReport(QWidget* parent = nullptr);

    // The pages of the last run; empty while none has finished.
    std::shared_ptr<const PreparedReport> preparedPages() const { return m_prepared; }

signals:
    // The preview of showReport() exists and is about to show.
    void previewCreated(report::PreviewWindow* preview);

private:
    std::unique_ptr<ReportBuilder> newBuilder();

    QString m_templateFile;
    std::shared_ptr<const Template> m_template;
    QHash<QString, DataCursor*> m_links;
    QPointer<PdfExport> m_pdfExport;
    std::shared_ptr<PrinterAccess> m_printerAccess;
    PreviewWindow::ErrorHandler m_errorHandler;
    std::shared_ptr<const PreparedReport> m_prepared;
};

} // namespace report
