#pragma once

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;

namespace exchange {

// One worksheet of a new workbook, written through libxlsxwriter. The workbook replaces `path`
// only when close() succeeds. Throws std::runtime_error.
class XlsxWriter
{
public:
    XlsxWriter(const QString& path, const QString& sheetName);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    void writeText(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    // Keeps the first `rows` rows in view while the rest scrolls.
    void freezeRows(int rows);
    void close();

private:
    void check(int error, const char* what) const;

    QString m_path;
    QString m_partPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
};

} // namespace exchange
