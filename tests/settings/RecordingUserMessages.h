#pragma once

#include "settings/UserMessages.h"

// Counts the messages the store would show the user.
class RecordingUserMessages final : public UserMessages {
public:
    void registryError() override { ++registryErrors; }

    int registryErrors = 0;
};
