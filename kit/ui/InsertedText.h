#pragma once

#include <QChar>
#include <QString>
#include <functional>

class QLineEdit;

namespace ui {

// Whether `inserted` (a typed character, a paste) may go into `edit` at its cursor whole:
// every character taken by `accepts` (both halves of an emoji are asked) and the result no
// longer than the edit's maximum length. Edits refuse an insertion that fails this with the
// beep, rather than cut it (an emoji halved at the length limit) or let in letters that are
// refused only when the edit is left.
bool insertionFits(const QLineEdit& edit, const QString& inserted, const std::function<bool(QChar)>& accepts);

} // namespace ui
