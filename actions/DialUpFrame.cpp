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
    m_beforeCount = 0;
    if (m_dialUp.enumerateConnections(m_before))
        m_beforeCount = quint32(m_before.size());
}

void DialUpFrame::HangUpNewConnection()
{
    // Read now: the setting may have changed while the work waited.
    if (!m_settings.BreakRC)
        return;
    m_afterCount = 0;
    if (m_dialUp.enumerateConnections(m_after))
        m_afterCount = quint32(m_after.size());
    if (m_beforeCount < m_afterCount && m_afterCount != 0)
        m_dialUp.hangUp(m_after.at(m_afterCount - 1).handle);
}

void DialUpFrame::workFailed(const std::exception& error)
{
    qWarning("Network action failed: %s", error.what());
}
