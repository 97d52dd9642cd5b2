#pragma once

#include "settings/UserMessages.h"

#include <QString>

// The two boxes through which failures reach the user: the registry error
// after a failed save of the settings, and the error box for a failure that
// ends start-up.
class QtUserMessages : public UserMessages {
public:
    void registryError() override;
    void startupError(const QString& message);
};
