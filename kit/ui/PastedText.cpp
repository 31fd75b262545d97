/*
 * Checks the clipboard text: each printable character must satisfy the predicate, and the text
 * must fit the length limit once it replaces the selection.
 */
#include "PastedText.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace ui {

bool pasteFits(const QLineEdit& edit, const std::function<bool(QChar)>& accepts)
{
    const QString pasted = QApplication::clipboard()->text();
    for (const QChar c : pasted)
        if (c.isPrint() && !accepts(c))
            return false;
    const qsizetype kept = edit.text().size() - edit.selectedText().size();
    return kept + pasted.size() <= edit.maxLength();
}

} // namespace ui
