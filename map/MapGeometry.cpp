#include "MapGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace mapgeometry {

namespace {

constexpr long double WestLongitude = 58.0L;
constexpr long double DegreesAcross = 4.0L;
constexpr long double PixelsAcross = 411.0L;
constexpr long double WestColumn = 28.0L;

constexpr long double MiddleLatitude = 45.0L;
constexpr long double DegreesDown = 2.0L;
constexpr long double PixelsDown = 289.0L;
constexpr long double MiddleRow = 326.0L;

int toPixel(long double value)
{
    // nearbyint rounds by the current mode, which the program never leaves: to nearest, ties
    // to even. Far-off values are held at the ends of the range instead of overflowing.
    const long double rounded = std::nearbyint(value);
    return int(std::clamp(rounded, (long double)INT_MIN, (long double)INT_MAX));
}

} // namespace

double DegMinToDeg(int Deg, int Min)
{
    return double((long double)Deg + (long double)Min / 60.0L);
}

int LongitudeToX(double Longitude)
{
    return toPixel(((long double)Longitude - WestLongitude) / DegreesAcross * PixelsAcross + WestColumn);
}

int LatitudeToY(double Latitude)
{
    return toPixel(MiddleRow - ((long double)Latitude - MiddleLatitude) / DegreesDown * PixelsDown);
}

bool FindStationAt(const TStationInfoArray& stations, QPoint point, int& Index)
{
    Index = -1;
    for (qsizetype i = 0; i < stations.size(); ++i) {
        const TStationInfo& station = stations[i];
        if (std::abs(qint64(point.x()) - station.X) <= HitRadius &&
            std::abs(qint64(point.y()) - station.Y) <= HitRadius) {
            Index = int(i);
            return true;
        }
    }
    return false;
}

} // namespace mapgeometry
