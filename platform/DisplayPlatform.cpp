#include "platform/DisplayPlatform.h"

namespace DisplayPlatform {

QByteArray choose(const QProcessEnvironment& env)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    if (env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return {};
    // Qt tries the entries in order and takes the first that connects.
    if (!env.value(QStringLiteral("DISPLAY")).isEmpty())
        return QByteArrayLiteral("xcb;wayland");
    return QByteArrayLiteral("wayland");
}

} // namespace DisplayPlatform
