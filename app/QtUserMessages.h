#pragma once

#include "settings/UserMessages.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

// The boxes through which failures reach the user: the registry error after
// a failed save of the settings, the error box for a failure that ends
// start-up, and the notices about the event file.
class QtUserMessages : public UserMessages {
public:
    void registryError() override;
    void startupError(const QString& message);
    // A box that does not wait for its answer ("eventFileNotice"): a second
    // notice while it is open joins it instead of stacking another box.
    void eventFileNotice(const QString& text) override;

private:
    QPointer<QMessageBox> m_eventFileBox;
};
