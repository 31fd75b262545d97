#pragma once

#include "TemplateFont.h"
#include "TextExpression.h"
#include "ValueFormat.h"

#include <QColor>
#include <QFlags>
#include <QPointF>
#include <QRectF>
#include <variant>

namespace report {

// The objects a band holds. Positions and sizes are millimetres from the band's top-left corner.

enum class FrameEdge
{
    Left = 0x1,
    Top = 0x2,
    Right = 0x4,
    Bottom = 0x8
};
Q_DECLARE_FLAGS(FrameEdges, FrameEdge)

struct TextObject
{
    QString name;
    QRectF box;
    TextExpression text;
    // A bound object shows this field of the link's current row instead of its text.
    QString boundLink;
    QString boundField;
    TemplateFont font;
    Qt::Alignment horizontal = Qt::AlignLeft;
    Qt::Alignment vertical = Qt::AlignTop;
    bool wordWrap = true;
    // The box takes the width of its text; its right edge stays for right-aligned text, its
    // centre for centred text, else its left edge.
    bool autoWidth = false;
    ValueFormat format;
    QColor fill; // invalid: none
    FrameEdges frame;

    bool isBound() const { return !boundLink.isEmpty(); }
};

enum class ShapeKind
{
    Rectangle,
    RoundRectangle
};

struct ShapeObject
{
    QString name;
    ShapeKind kind = ShapeKind::Rectangle;
    QRectF box;
    QColor fill; // invalid: none
    double cornerRadius = 1.0;
};

struct LineObject
{
    QString name;
    QPointF from;
    QPointF to;
};

using ReportObject = std::variant<TextObject, ShapeObject, LineObject>;

} // namespace report

Q_DECLARE_OPERATORS_FOR_FLAGS(report::FrameEdges)
