#pragma once

#include <QChar>
#include <functional>

class QLineEdit;

namespace ui {

// Whether the clipboard's text may go into `edit` at its cursor whole: every character taken
// by `accepts` and the result no longer than the edit's maximum length. Edits refuse a paste
// that fails this as they refuse a typed key, rather than cut it or let letters in that fail
// only when the edit is left.
bool pasteFits(const QLineEdit& edit, const std::function<bool(QChar)>& accepts);

} // namespace ui
