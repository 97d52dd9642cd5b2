#pragma once

#include <QCoreApplication>

// Makes the one application object a test program needs, once: App is
// QCoreApplication for logic tests, QApplication for tests with windows.
template <typename App>
inline void ensureTestApplication()
{
    static int argc = 1;
    static char name[] = "kalvex-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new App(argc, argv);
}
