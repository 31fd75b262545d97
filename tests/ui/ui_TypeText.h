#pragma once
// Types text of any script where the focus is, a key event for each character, as a keyboard
// layout of that script gives it (QTest::keyClicks passes Latin-1 only).

#include <QApplication>
#include <QTest>

inline void typeText(const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}
