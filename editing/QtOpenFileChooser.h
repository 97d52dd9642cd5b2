#pragma once

#include "editing/OpenFileChooser.h"

#include <QStringList>

// The desktop's own open-file dialog.
class QtOpenFileChooser final : public OpenFileChooser {
public:
    QString chooseFile(QWidget* parent, const Request& request) override;

    // Qt's name filters for a "description|pattern|description|pattern"
    // filter: "Sound files|*.wav" gives "Sound files (*.wav)". Patterns
    // separated by ";" are kept apart, and "*.*" becomes "*", since on this
    // system it would leave out every file without a dot in its name.
    static QStringList nameFilters(const QString& filter);
};
