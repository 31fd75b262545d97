#pragma once
// A season, a visit to station 5 and its sample 1101 (salinity 12, temperature 3): the row that
// the suites of two users, killed programs and protected files edit or read.

#include <QString>

inline const QString OneSample = QStringLiteral(
    "INSERT INTO SEASONS (SEASON_ID, \"YEAR\", FROM_DATE, TILL_DATE, SEASON) VALUES (1, 2010, '2010-04-01', "
    "'2010-06-30', 1);\n"
    "INSERT INTO STATIONS_P (ID, STATION, ST_CHAR, \"DATE\", DEPTH) VALUES (11, 5, '', '2010-04-10', 12.5);\n"
    "INSERT INTO SAMPLES_PL (ID, STATION, PARENT, DEPTH_0, DEPTH_1, SALINITY, TEMPERATURE) VALUES (1101, 11, "
    "NULL, 0, 10, 12, 3);\n");
