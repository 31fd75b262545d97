#pragma once

#include "PageRange.h"
#include "PreparedReport.h"

#include <QObject>
#include <functional>

class QWidget;

namespace report {

// Writes prepared pages to a PDF file: the fonts embedded, the text extractable, no outline.
// A file is written whole or not at all: a failed or cancelled export leaves no partial file,
// and a file it would have replaced stays as it was.
class PdfExport : public QObject
{
    Q_OBJECT
public:
    explicit PdfExport(QObject* parent = nullptr);

    // The document's creator property: the engine's name unless set.
    const QString& creator() const { return m_creator; }
    void setCreator(const QString& creator) { m_creator = creator; }

    // Called after each page with the pages done and the pages to do; false gives the export
    // up. Returns false when given up; throws report::Error when the file can't be written.
    using Progress = std::function<bool(int done, int total)>;
    bool write(const PreparedReport& report, const PageRange& pages, const QString& fileName,
               const Progress& progress = {}) const;

    // From the preview: asks for the pages and the file name, shows a progress window while it
    // writes, and tells of a failure in a message box. `currentPage` counts from 0. True when a
    // file was written.
    bool exportInteractively(const PreparedReport& report, int currentPage, QWidget* parent) const;

    static QString defaultCreator();

private:
    QString m_creator;
};

} // namespace report
