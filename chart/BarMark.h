#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QString>

// A bar's value mark: a short arrow line from the bar's end, then the value in a framed box.
// The item's origin is the bar's end.
class TBarMark : public QGraphicsItem
{
public:
    TBarMark(const QString& text, const QFont& font, int arrowLength, QGraphicsItem* parent = nullptr);

    const QString& text() const { return m_text; }
    // Width of the arrow and the box together, the room the mark needs beyond its bar.
    qreal extent() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF boxRect() const;

    QString m_text;
    QFont m_font;
    int m_arrowLength;
};
