/*
 * Resolves the --taxon text to a taxon ID by reading every row of the dataset into ID and name
 * pairs and searching them. A whole number must match an ID. Other text is matched as a name,
 * first exactly and then ignoring case. Any miss or ambiguity throws ToolError.
 */
#include "TaxonLookup.h"

#include "ToolError.h"

#include <QList>
#include <QStringList>
#include <db/DataSet.h>
#include <db/Field.h>

namespace {

struct Taxon
{
    qint32 id;
    QString name;
};

QList<Taxon> listed(db::DataSet& taxa)
{
    // The dataset is opened only if it is closed, and reading starts from its first row, so where
    // an earlier use left it does not matter.
    if (!taxa.isActive())
        taxa.open();
    QList<Taxon> result;
    const db::Field* id = taxa.field(QStringLiteral("ID"));
    const db::Field* name = taxa.field(QStringLiteral("TAXON"));
    for (taxa.first(); !taxa.eof(); taxa.next())
        result.append({id->value().toInt(), name->asString()});
    return result;
}

QList<Taxon> named(const QList<Taxon>& taxa, const QString& name, Qt::CaseSensitivity sensitivity)
{
    QList<Taxon> result;
    for (const Taxon& taxon : taxa)
        if (taxon.name.compare(name, sensitivity) == 0)
            result.append(taxon);
    return result;
}

QString notListed(const QString& text)
{
    return QStringLiteral("no taxon '%1' among the taxa the report by taxa offers (top-level taxa with an ID "
                          "below 1000)")
        .arg(text);
}

} // namespace

qint32 TaxonLookup::find(db::DataSet& taxa, const QString& text)
{
    const QList<Taxon> all = listed(taxa);
    bool isNumber = false;
    const int id = text.toInt(&isNumber);
    if (isNumber) {
        for (const Taxon& taxon : all)
            if (taxon.id == id)
                return taxon.id;
        throw ToolError(notListed(text));
    }
    // The case-insensitive pass runs only when no exact match exists: with 'Abc' and 'abc' both
    // listed, 'abc' resolves to the exact one.
    QList<Taxon> found = named(all, text, Qt::CaseSensitive);
    if (found.isEmpty())
        found = named(all, text, Qt::CaseInsensitive);
    if (found.isEmpty())
        throw ToolError(notListed(text));
    // A name shared by several rows is ambiguous, so the error lists their IDs and the user can
    // give one of them instead.
    if (found.size() > 1) {
        QStringList ids;
        for (const Taxon& taxon : found)
            ids << QString::number(taxon.id);
        throw ToolError(QStringLiteral("the name '%1' is the name of the taxa %2; give the ID")
                            .arg(text, ids.join(QStringLiteral(", "))));
    }
    return found.first().id;
}
