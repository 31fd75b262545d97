#pragma once
// Checks for test helpers that return bool: a failed check is reported where it happened and
// the helper returns false, so that the caller's QVERIFY(helper(...)) stops the test there.
// (QVERIFY itself returns from the function it is in, which stops only the helper.)

#include <QTest>

#define HELPER_VERIFY2(condition, message)                                                                   \
    do {                                                                                                     \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, (message), __FILE__, __LINE__))        \
            return false;                                                                                    \
    } while (false)

#define HELPER_VERIFY(condition) HELPER_VERIFY2(condition, "")

#define HELPER_COMPARE(actual, expected)                                                                     \
    do {                                                                                                     \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))                      \
            return false;                                                                                    \
    } while (false)

// Waits for `condition` as QTRY_VERIFY does (5 seconds at most).
#define HELPER_TRY_VERIFY(condition)                                                                         \
    do {                                                                                                     \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }));                    \
        HELPER_VERIFY(condition);                                                                            \
    } while (false)
