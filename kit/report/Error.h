#pragma once

#include <QString>
#include <stdexcept>

namespace report {

// A failure of the report engine itself: a template it can't read, a data link it doesn't have,
// a file it can't write. Database errors reach the caller as the data layer throws them.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message);
    QString message() const;
};

// A template that can't be read, with the place where reading stopped (line and column from 1;
// 0 when the fault is not at one place) and the file, when it came from one.
class TemplateError : public Error
{
public:
    explicit TemplateError(const QString& reason, qint64 line = 0, qint64 column = 0,
                           const QString& file = {});

    const QString& reason() const { return m_reason; }
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }
    const QString& file() const { return m_file; }
    // The same fault, told as one of `file`.
    TemplateError inFile(const QString& file) const;

private:
    QString m_reason;
    qint64 m_line;
    qint64 m_column;
    QString m_file;
};

} // namespace report
