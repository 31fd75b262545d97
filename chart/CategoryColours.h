#pragma once

#include <QColor>

// The colour of the category at `index`, the same in the bars, the pie and the legend. Strong,
// distinct colours that print well; after the last one they repeat.
QColor categoryColour(int index);
