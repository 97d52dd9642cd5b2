#pragma once

#include <QApplication>
#include <QLocale>

// One application object for the clock's widget tests, in the C locale so
// that the designators are "AM" and "PM" whatever the machine says.
inline void ensureClockTestApp()
{
    static int argc = 1;
    static char name[] = "test_clock_window";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    QLocale::setDefault(QLocale::c());
}
