#include "editing/tools/ScreenshotRegistry.h"

bool ScreenshotRegistry::add(const QString& file, Build build)
{
    registry().push_back({ file, std::move(build) });
    return true;
}

const std::vector<ScreenshotRegistry::Shot>& ScreenshotRegistry::shots()
{
    return registry();
}

std::vector<ScreenshotRegistry::Shot>& ScreenshotRegistry::registry()
{
    // Built on first use, so that registrations from any file may run first.
    static std::vector<Shot> shots;
    return shots;
}
