/*
 * Shows the display text of a linked field in a plain-text label. A FieldLink holds the data
 * source and field name, and each change it signals rewrites the text through showField, which
 * also resizes the label while auto-size is on.
 */
#include "DBText.h"

#include "FieldLink.h"

#include <db/Field.h>

namespace ui {

DBText::DBText(QWidget* parent) : QLabel(parent), m_link(new FieldLink(this))
{
    setTextFormat(Qt::PlainText);
    connect(m_link, &FieldLink::changed, this, &DBText::showField);
}

void DBText::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
}

db::DataSource* DBText::dataSource() const
{
    return m_link->dataSource();
}

void DBText::setDataField(const QString& fieldName)
{
    m_link->setFieldName(fieldName);
}

QString DBText::dataField() const
{
    return m_link->fieldName();
}

db::Field* DBText::field() const
{
    return m_link->field();
}

void DBText::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        adjustSize();
}

void DBText::showField()
{
    const db::Field* f = m_link->field();
    // Without a field from the link the label is emptied rather than keeping the last text.
    setText(f ? f->displayText() : QString());
    if (m_autoSize)
        adjustSize();
}

} // namespace ui
