#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The windows that the screenshot program photographs. Each source file of
// the program registers its own at start-up:
//
//     const bool wizardShotsRegistered = ScreenshotRegistry::add("wizard-name.png", &buildWizardNamePage);
//
// (a name of the file's own: the files are compiled together in batches).
// The program shows each window on the offscreen platform, lets it paint,
// and saves QWidget::grab() under the file name given.
class ScreenshotRegistry {
public:
    // Builds the window in the state to show. Whatever the window works on
    // must outlive it (a function-local static serves).
    using Build = std::function<std::unique_ptr<QWidget>()>;

    struct Shot {
        QString file;
        Build build;
    };

    static bool add(const QString& file, Build build);
    static const std::vector<Shot>& shots();

private:
    static std::vector<Shot>& registry();
};
