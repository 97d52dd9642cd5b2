#pragma once

#include <QApplication>
#include <QLocale>
#include "tests/common/TestApplication.h"

// One application object for the clock's widget tests, in the C locale so
// that the designators are "AM" and "PM" whatever the machine says.
inline void ensureClockTestApp()
{
    ensureTestApplication<QApplication>();
    QLocale::setDefault(QLocale::c());
}
