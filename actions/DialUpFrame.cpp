#include "actions/DialUpFrame.h"

#include "settings/Settings.h"

#include <QtDebug>

DialUpFrame::DialUpFrame(DialUp& dialUp, const Settings& settings)
    : m_dialUp(dialUp)
    , m_settings(settings)
{
}

void DialUpFrame::RecordConnections()
{
    QList<DialUp::Connection> before;
    m_beforeCount = m_dialUp.enumerateConnections(before) ? quint32(before.size()) : 0;
}

void DialUpFrame::HangUpNewConnection()
{
    // Read now: the setting may have changed while the work waited.
    if (!m_settings.BreakRC)
        return;
    QList<DialUp::Connection> after;
    if (m_dialUp.enumerateConnections(after) && quint32(after.size()) > m_beforeCount)
        m_dialUp.hangUp(after.last().handle);
}

void DialUpFrame::workFailed(const std::exception& error)
{
    qWarning("Network action failed: %s", error.what());
}
