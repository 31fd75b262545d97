/*
 * Writes the chosen prepared pages to a PDF through QPdfWriter on a QSaveFile, painting each page
 * with PageRenderer at the writer's resolution. The save file is committed only after painting
 * ends, and it is cancelled on failure or when progress asks to stop. exportInteractively wraps
 * this with the page-range dialog, a save dialog, a modal progress window and a message box for
 * report::Error.
 */
#include "PdfExport.h"

#include "Error.h"
#include "PageRenderer.h"
#include "PdfExportDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QSaveFile>

namespace report {

namespace {

QPageLayout pageLayout(QSizeF size)
{
    // The page size is given upright. A wider page is transposed and marked landscape, so 297 x
    // 210 mm becomes 210 x 297 in landscape.
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    // Margins are zero because the renderer places items from the paper's own top-left corner.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QString title()
{
    return QObject::tr("Export to PDF");
}

} // namespace

PdfExport::PdfExport(QObject* parent) : QObject(parent), m_creator(defaultCreator()) {}

QString PdfExport::defaultCreator()
{
    return QStringLiteral("Velmar report engine");
}

bool PdfExport::write(const PreparedReport& report, const PageRange& pages, const QString& fileName,
                      const Progress& progress) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            tr("Can't write the file %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QPdfWriter writer(&file);
    writer.setCreator(m_creator);
    writer.setTitle(report.source().name);
    writer.setPageLayout(pageLayout(report.pageSize()));
    QPainter painter;
    // cancelWriting before throwing discards the temporary file, so the target is left untouched.
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        throw Error(tr("Can't write the file %1").arg(QDir::toNativeSeparators(fileName)));
    }
    // For example, a 1200 dpi writer gives about 47.2 pixels per millimetre.
    const double pixelsPerMm = writer.resolution() / 25.4;
    const int total = static_cast<int>(pages.pages().size());
    for (int i = 0; i < total; ++i) {
        // The writer starts with one page, so only later pages open a new one.
        if (i > 0)
            writer.newPage();
        PageRenderer::render(painter, report.page(pages.pages()[static_cast<size_t>(i)]), QPointF(0, 0),
                             pixelsPerMm);
        // Progress is asked after each page is drawn. A false answer ends the painter and discards
        // the file, so nothing reaches fileName.
        if (progress && !progress(i + 1, total)) {
            painter.end();
            file.cancelWriting();
            return false;
        }
    }
    // Ending the painter completes the PDF before the save file replaces the target.
    const bool painted = painter.end();
    if (!painted || !file.commit())
        throw Error(
            tr("Can't write the file %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return true;
}

bool PdfExport::exportInteractively(const PreparedReport& report, int currentPage, QWidget* parent) const
{
    // Accept already refuses an invalid typed list, so the range read below is the one chosen.
    PdfExportDialog options(report.pageCount(), currentPage, parent);
    if (options.exec() != QDialog::Accepted)
        return false;
    const PageRange pages = options.pageRange();

    // The suggested name is the template's name plus .pdf in the current directory.
    QFileDialog saveDialog(parent, tr("Save as PDF"),
                           QDir::current().filePath(report.source().name.isEmpty()
                                                        ? QStringLiteral("report.pdf")
                                                        : report.source().name + ".pdf"),
                           tr("PDF files (*.pdf)"));
    saveDialog.setObjectName(QStringLiteral("PdfSaveDialog"));
    saveDialog.setAcceptMode(QFileDialog::AcceptSave);
    saveDialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (saveDialog.exec() != QDialog::Accepted || saveDialog.selectedFiles().isEmpty())
        return false;
    const QString fileName = saveDialog.selectedFiles().constFirst();

    QProgressDialog progress(tr("Exporting to PDF..."), tr("Cancel"), 0,
                             static_cast<int>(pages.pages().size()), parent);
    progress.setObjectName(QStringLiteral("PdfProgress"));
    progress.setWindowTitle(title());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    try {
        // The total argument goes unused because the progress window's maximum is already the
        // number of pages.
        const bool written = write(report, pages, fileName, [&progress](int done, int) {
            progress.setValue(done);
            return !progress.wasCanceled();
        });
        // reset hides the progress window before returning or before showing the error box.
        progress.reset();
        return written;
    } catch (const Error& error) {
        progress.reset();
        QMessageBox::critical(parent, title(), error.message());
        return false;
    }
}

} // namespace report
