#pragma once

#include <QFont>

// `font` sized in pixels as the screen shows it: drawn the same on a 300 dpi picture, a PDF or
// a printer, where a size in points would grow with the device's resolution.
QFont pixelFont(const QFont& font);
