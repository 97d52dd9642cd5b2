// Photographs the program's dialogs for the user guide.
//
// usage: kvx_screenshots [FOLDER [SUFFIX SHOT...]]
//   FOLDER  where the pictures go (default: docs/screenshots)
//   SUFFIX  added to each file name before ".png", for a second series taken
//           with other settings (QT_SCALE_FACTOR), of the SHOTs named only

#include "editing/tools/ScreenshotRegistry.h"
#include "platform/CrispFrameStyle.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStringList>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same look on every machine.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    CrispFrameStyle::installOverFusion();

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QStringList only;
    for (int i = 3; i < argc; ++i)
        only.append(QString::fromLocal8Bit(argv[i]));
    QStringList unknown = only;
    int failures = 0;
    for (const ScreenshotRegistry::Shot& shot : ScreenshotRegistry::shots()) {
        if (!only.isEmpty() && !only.contains(shot.file))
            continue;
        unknown.removeAll(shot.file);
        std::unique_ptr<QWidget> window = shot.build();
        window->show();
        QApplication::processEvents();
        QString file = shot.file;
        file.insert(file.size() - int(sizeof(".png") - 1), suffix);
        const QString path = QDir(folder).filePath(file);
        if (window->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
        window->close();
    }
    for (const QString& file : unknown) {
        std::fprintf(stderr, "no window %s\n", qPrintable(file));
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
