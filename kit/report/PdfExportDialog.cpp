/*
 * Asks which pages to export: all, the current one, or a typed list. chosen turns the selection
 * into a PageRange, or nothing when the typed list is invalid. accept shows a warning and stays
 * open on nothing, so after an accepted dialog pageRange returns what was chosen.
 */
#include "PdfExportDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace report {

PdfExportDialog::PdfExportDialog(int pageCount, int currentPage, QWidget* parent)
    : QDialog(parent), m_pageCount(pageCount), m_currentPage(currentPage)
{
    setObjectName(QStringLiteral("PdfExportDialog"));
    setWindowTitle(tr("Export to PDF"));

    auto* range = new QGroupBox(tr("Page range"), this);
    m_all = new QRadioButton(tr("All"), range);
    m_all->setObjectName(QStringLiteral("rbAllPages"));
    m_all->setChecked(true);
    m_current = new QRadioButton(tr("Current page"), range);
    m_current->setObjectName(QStringLiteral("rbCurrentPage"));
    m_pages = new QRadioButton(tr("Pages:"), range);
    m_pages->setObjectName(QStringLiteral("rbPages"));
    m_pagesText = new QLineEdit(range);
    m_pagesText->setObjectName(QStringLiteral("edPages"));
    auto* hint = new QLabel(tr("Page numbers and ranges, separated by commas: 1,3,5-12"), range);
    hint->setWordWrap(true);
    // Typing in the list selects its button, so an edited list is not ignored while "All" is still
    // checked.
    connect(m_pagesText, &QLineEdit::textEdited, m_pages, [this] { m_pages->setChecked(true); });

    auto* grid = new QGridLayout(range);
    grid->addWidget(m_all, 0, 0, 1, 2);
    grid->addWidget(m_current, 1, 0, 1, 2);
    grid->addWidget(m_pages, 2, 0);
    grid->addWidget(m_pagesText, 2, 1);
    grid->addWidget(hint, 3, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(buttons);
}

std::optional<PageRange> PdfExportDialog::chosen() const
{
    if (m_current->isChecked())
        return PageRange::single(std::clamp(m_currentPage, 0, std::max(0, m_pageCount - 1)));
    if (m_pages->isChecked())
        return PageRange::parse(m_pagesText->text(), m_pageCount);
    return PageRange::all(m_pageCount);
}

PageRange PdfExportDialog::pageRange() const
{
    // The fallback to all pages applies only when chosen is empty, which accept prevents for an
    // accepted dialog.
    return chosen().value_or(PageRange::all(m_pageCount));
}

void PdfExportDialog::accept()
{
    if (!chosen()) {
        // %n is filled with the page count, and %1 with the typed text.
        QMessageBox::warning(
            this, windowTitle(),
            tr("\"%1\" names no page of this report, which has %n page(s).", nullptr, m_pageCount)
                .arg(m_pagesText->text()));
        // Focus returns to the list so it can be corrected while the dialog stays open.
        m_pagesText->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace report
