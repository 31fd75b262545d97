/*
 * Builds the text of engine errors. A TemplateError keeps reason, place and file apart so that
 * inFile can rebuild its message for another file.
 */
#include "Error.h"

namespace report {

namespace {

QString describe(const QString& reason, qint64 line, qint64 column, const QString& file)
{
    QString where =
        file.isEmpty() ? QStringLiteral("Report template") : QStringLiteral("Report template %1").arg(file);
    if (line > 0)
        where += QStringLiteral(", line %1, column %2").arg(line).arg(column);
    return where + QStringLiteral(": ") + reason;
}

} // namespace

Error::Error(const QString& message) : std::runtime_error(message.toStdString()) {}

QString Error::message() const
{
    return QString::fromStdString(what());
}

TemplateError::TemplateError(const QString& reason, qint64 line, qint64 column, const QString& file)
    : Error(describe(reason, line, column, file)), m_reason(reason), m_line(line), m_column(column),
      m_file(file)
{}

TemplateError TemplateError::inFile(const QString& file) const
{
    return TemplateError(m_reason, m_line, m_column, file);
}

} // namespace report
