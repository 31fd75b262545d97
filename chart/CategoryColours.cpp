/*
 * Maps a category index to one of twelve fixed colours, cycling past the last, with negative
 * indexes taking the first.
 */
#include "CategoryColours.h"

#include <array>

QColor categoryColour(int index)
{
    static constexpr std::array<QRgb, 12> Colours = {
        0xff0000, 0x00a000, 0xffd700, 0x0000ff, 0xff00ff, 0x008080,
        0xff8000, 0x800000, 0x808000, 0x800080, 0x00c0ff, 0x808080,
    };
    return QColor::fromRgb(Colours[std::size_t(index < 0 ? 0 : index) % Colours.size()]);
}
