#pragma once

#include "PageRange.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace report {

// The PDF export's options: which pages go into the file.
class PdfExportDialog : public QDialog
{
    Q_OBJECT
public:
    // `currentPage` counts from 0.
    PdfExportDialog(int pageCount, int currentPage, QWidget* parent = nullptr);

    // The pages chosen; valid after the dialog was accepted.
    PageRange pageRange() const;

    void accept() override;

private:
    std::optional<PageRange> chosen() const;

    int m_pageCount;
    int m_currentPage;
    QRadioButton* m_all;
    QRadioButton* m_current;
    QRadioButton* m_pages;
    QLineEdit* m_pagesText;
};

} // namespace report
