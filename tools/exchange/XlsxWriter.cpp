/*
 * Writes one worksheet into a workbook at the path plus ".part" and moves it onto the target only
 * when close() finishes it, so a failed or abandoned write leaves any earlier file at the target
 * as it was. The destructor closes the workbook and deletes the part file unless close() has
 * already taken the workbook. Each libxlsxwriter error code is turned into a std::runtime_error
 * that names the target.
 */
#include "XlsxWriter.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>
#include <xlsxwriter.h>

namespace exchange {

XlsxWriter::XlsxWriter(const QString& path, const QString& sheetName)
    : m_path(path), m_partPath(path + QStringLiteral(".part"))
{
    m_workbook = workbook_new(QFile::encodeName(m_partPath).constData());
    if (!m_workbook)
        throw std::runtime_error(QStringLiteral("Can't write %1.").arg(m_partPath).toStdString());
    m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!m_sheet)
        throw std::runtime_error("Can't add a worksheet.");
}

XlsxWriter::~XlsxWriter()
{
    // Only when close() hasn't run: the workbook is closed to release it, and its half-written
    // part is removed.
    if (m_workbook) {
        workbook_close(m_workbook);
        QFile::remove(m_partPath);
    }
}

void XlsxWriter::check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(
            QStringLiteral("Can't %1 in %2: %3")
                .arg(QLatin1String(what), m_path, QString::fromUtf8(lxw_strerror(lxw_error(error))))
                .toStdString());
}

void XlsxWriter::writeText(int row, int column, const QString& text)
{
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(),
                                 nullptr),
          "write a cell");
}

void XlsxWriter::writeNumber(int row, int column, double value)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr), "write a cell");
}

void XlsxWriter::freezeRows(int rows)
{
    worksheet_freeze_panes(m_sheet, lxw_row_t(rows), 0);
}

void XlsxWriter::close()
{
    // Cleared before closing, so the destructor won't close it a second time even if this throws.
    lxw_workbook* workbook = std::exchange(m_workbook, nullptr);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_partPath);
        check(error, "finish the workbook");
    }
    // rename() replaces an earlier file of the name in one step.
    if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(m_partPath);
        throw std::runtime_error(QStringLiteral("Can't write %1.").arg(m_path).toStdString());
    }
}

} // namespace exchange
