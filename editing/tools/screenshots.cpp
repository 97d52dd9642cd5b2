// Photographs the program's dialogs for the user guide.
//
// usage: kvx_screenshots [FOLDER]   (default: docs/screenshots)

#include "editing/tools/ScreenshotRegistry.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same look on every machine.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    int failures = 0;
    for (const ScreenshotRegistry::Shot& shot : ScreenshotRegistry::shots()) {
        std::unique_ptr<QWidget> window = shot.build();
        window->show();
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(shot.file);
        if (window->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
        window->close();
    }
    return failures == 0 ? 0 : 1;
}
