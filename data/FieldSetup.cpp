/*
 * Each setter forwards to one db::Field setter and returns *this, so calls can be chained. The
 * three declare functions add a field to the dataset and name the field object through named.
 * objectName can replace that name later in the chain.
 */
#include "FieldSetup.h"

namespace {

FieldSetup named(db::DataSet* dataSet, db::Field* field)
{
    // Uses the name the field reports; for calculated and lookup fields this is the name that was
    // passed in.
    field->setObjectName(dataSet->objectName() + field->fieldName());
    return FieldSetup(field);
}

} // namespace

FieldSetup& FieldSetup::label(const QString& text)
{
    m_field->setDisplayLabel(text);
    return *this;
}

FieldSetup& FieldSetup::display(const QString& format)
{
    m_field->setDisplayFormat(format);
    return *this;
}

FieldSetup& FieldSetup::edit(const QString& format)
{
    m_field->setEditFormat(format);
    return *this;
}

FieldSetup& FieldSetup::hidden()
{
    m_field->setVisible(false);
    return *this;
}

FieldSetup& FieldSetup::width(int characters)
{
    // The width is counted in characters, not pixels.
    m_field->setDisplayWidth(characters);
    return *this;
}

FieldSetup& FieldSetup::initial(const QString& defaultExpression)
{
    m_field->setDefaultExpression(defaultExpression);
    return *this;
}

FieldSetup& FieldSetup::required()
{
    m_field->setRequired(true);
    return *this;
}

FieldSetup& FieldSetup::emptyIsNull()
{
    m_field->setEmptyStringAsNull(true);
    return *this;
}

FieldSetup& FieldSetup::range(double minimum, double maximum)
{
    // Later calls overwrite earlier ones, so a range set after depth() replaces it.
    m_field->setValueRange(minimum, maximum);
    return *this;
}

FieldSetup& FieldSetup::objectName(const QString& name)
{
    // Replaces the dataset-plus-column name given at declaration.
    m_field->setObjectName(name);
    return *this;
}

FieldSetup declareField(db::DataSet* dataSet, const QString& column, db::FieldType type, int size)
{
    return named(dataSet, dataSet->addField(column, type, size));
}

FieldSetup declareCalculated(db::DataSet* dataSet, const QString& name, db::FieldType type, int size)
{
    return named(dataSet, dataSet->addCalculatedField(name, type, size));
}

FieldSetup declareLookup(db::DataSet* dataSet, const QString& name, int size, const QString& keyField,
                         db::DataSet* list, const QString& listKey, const QString& resultField)
{
    // A lookup field is always declared as a String of the given size.
    return named(dataSet, dataSet->addLookupField(name, db::FieldType::String, size, keyField, list, listKey,
                                                  resultField));
}
