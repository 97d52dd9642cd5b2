#pragma once

#include "settings/UserMessages.h"

#include <QStringList>

// Keeps the messages the program would show the user.
class RecordingUserMessages final : public UserMessages {
public:
    void registryError() override { ++registryErrors; }
    void eventFileNotice(const QString& text) override { eventFileNotices.append(text); }

    int registryErrors = 0;
    QStringList eventFileNotices;
};
