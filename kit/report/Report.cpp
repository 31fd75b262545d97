/*
 * Keeps everything needed to run one report and hands it to a ReportBuilder made fresh for each
 * run. prepareReport drives that builder to the end in the caller's thread. showReport gives the
 * builder to a modal PreviewWindow, together with the PDF export, printer access and error
 * handler, and takes the preview's pages once it closes. Both runs first drop the previous pages.
 */
#include "Report.h"

#include "DataLink.h"
#include "PdfExport.h"
#include "PrinterAccess.h"
#include "ReportBuilder.h"
#include "TemplateReader.h"

namespace report {

// PreviewWindow::showError is the handler until setErrorHandler replaces it.
Report::Report(QObject* parent) : QObject(parent), m_errorHandler(&PreviewWindow::showError) {}

Report::~Report() = default;

void Report::setTemplateFile(const QString& path)
{
    m_templateFile = path;
    // Dropping the cached template makes the next reportTemplate() read the new file.
    m_template.reset();
}

std::shared_ptr<const Template> Report::reportTemplate()
{
    if (!m_template)
        m_template = std::make_shared<const Template>(TemplateReader::readFile(m_templateFile));
    return m_template;
}

void Report::addDataLink(DataLink* link)
{
    addDataCursor(link->objectName(), link);
}

void Report::addDataCursor(const QString& name, DataCursor* cursor)
{
    m_links.insert(name, cursor);
}

void Report::setPdfExport(PdfExport* pdfExport)
{
    m_pdfExport = pdfExport;
}

void Report::setPrinterAccess(std::shared_ptr<PrinterAccess> access)
{
    m_printerAccess = std::move(access);
}

void Report::setErrorHandler(PreviewWindow::ErrorHandler handler)
{
    // An empty handler is swapped for showError, so m_errorHandler can always be called.
    m_errorHandler = handler ? std::move(handler) : PreviewWindow::ErrorHandler(&PreviewWindow::showError);
}

std::unique_ptr<ReportBuilder> Report::newBuilder()
{
    return std::make_unique<ReportBuilder>(reportTemplate(), m_links);
}

std::shared_ptr<const PreparedReport> Report::prepareReport(const BuildProgress& progress)
{
    // Cleared before building, so a build that throws leaves preparedPages() empty instead of
    // holding the last run's pages.
    m_prepared.reset();
    const std::unique_ptr<ReportBuilder> builder = newBuilder();
    builder->start();
    // step() builds one master row per call, so `progress` runs after each row with the pages
    // built so far.
    while (builder->step())
        if (progress)
            progress(builder->report());
    m_prepared = builder->finish();
    return m_prepared;
}

void Report::showReport(QWidget* parent)
{
    m_prepared.reset();
    PreviewWindow preview(parent);
    preview.setPdfExport(m_pdfExport);
    preview.setPrinterAccess(m_printerAccess);
    preview.setErrorHandler(m_errorHandler);
    try {
        // newBuilder() reads the template on first use, which is where a file that can't be read
        // throws.
        preview.setBuilder(newBuilder());
    } catch (const std::exception& error) {
        // The template could not be read: there is nothing to preview.
        m_errorHandler(parent, error);
        return;
    }
    emit previewCreated(&preview);
    preview.exec();
    // Whatever the preview holds when it closes becomes the result.
    m_prepared = preview.preparedReport();
}

} // namespace report
