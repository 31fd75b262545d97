#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>

// A broken promise of the code under trial: libFuzzer keeps the input that led here as a crash.
#define FUZZ_CHECK(condition, message)                                                                       \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: %s\n  %s\n", __FILE__, __LINE__, #condition,                        \
                         qUtf8Printable(QString(message)));                                                  \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
