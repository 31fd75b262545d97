#pragma once

#include "StationInfo.h"

#include <QPoint>

// Where a position in degrees lies on the map picture "BITMAP_1", and which station lies under a
// point of it. The constants belong to that picture: 58° E falls on column 28 and 62° E on
// column 439, 45° N on row 326 and 47° N on row 37, linearly on both axes.
namespace mapgeometry {

// Half the side of the square around a station's pixel that a point must hit.
constexpr int HitRadius = 2;

// Whole degrees and minutes as decimal degrees (minutes are taken as they come, not checked).
double DegMinToDeg(int Deg, int Min);

// The map column of a longitude east and the map row of a latitude north, in extended precision
// and rounded to the nearest pixel, an exact half to the even neighbour.
int LongitudeToX(double Longitude);
int LatitudeToY(double Latitude);

// The first station of `stations` whose pixel lies within HitRadius of `point` on both axes:
// true with its position in `Index`, or false with -1.
bool FindStationAt(const TStationInfoArray& stations, QPoint point, int& Index);

} // namespace mapgeometry
