#pragma once

#include <QString>
#include <stdexcept>

// A failure that velmar-report tells in its own words, with exit status 1.
class ToolError : public std::runtime_error
{
public:
    explicit ToolError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
