#pragma once

#include "Template.h"

#include <QByteArray>
#include <QString>

namespace report {

// Reads a template file: XML of a <report> with one <page> and its <band>s, each holding
// <text>, <shape> and <line> objects (the templates under reports/ show every attribute).
// Anything the engine doesn't know or can't use (an unknown element or attribute, a number
// out of range, a band above a band that doesn't exist, an unclosed bracket) is refused with a
// TemplateError that says where; a template is never half read.
class TemplateReader
{
public:
    static Template readFile(const QString& path);
    static Template read(const QByteArray& xml);
};

} // namespace report
