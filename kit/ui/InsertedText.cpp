/*
 * Checks each printable character or surrogate half with the predicate, then the length after the
 * insertion replaces the selection.
 */
#include "InsertedText.h"

#include <QLineEdit>

namespace ui {

bool insertionFits(const QLineEdit& edit, const QString& inserted, const std::function<bool(QChar)>& accepts)
{
    for (const QChar c : inserted)
        if ((c.isPrint() || c.isSurrogate()) && !accepts(c))
            return false;
    // The selected text is replaced, so it does not count towards the length.
    const qsizetype kept = edit.text().size() - edit.selectedText().size();
    return kept + inserted.size() <= edit.maxLength();
}

} // namespace ui
