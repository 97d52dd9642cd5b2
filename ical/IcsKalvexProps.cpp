#include "ical/IcsKalvexProps.h"

QByteArray IcsKalvexProps::propertyName(EvField field)
{
    return QByteArray(kPrefix) + EvFieldCatalog::name(field).toUpper().toLatin1();
}
