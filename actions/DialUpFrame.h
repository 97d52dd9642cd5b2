#pragma once

#include "platform/DialUp.h"

#include <QtGlobal>

#include <exception>
#include <utility>

struct Settings;

// The frame of every network action: the dial-up connections are listed
// before the network work, and when BreakRC is on, a connection that
// appeared meanwhile (the line the work made the system dial) is hung up
// afterwards, whether the work succeeded or not. Connections that were up
// before are left alone.
//
// One frame per firing: each keeps its own count, so network actions that
// wait at the same time each use a count of their own. Run it inside the
// action's busy flag, so that the hang-up comes before the flag is cleared
// and before the action shows anything (NetWork does).
class DialUpFrame {
public:
    DialUpFrame(DialUp& dialUp, const Settings& settings);

    // RecordConnections, work(), HangUpNewConnection.
    template <typename Work>
    void run(Work&& work)
    {
        RecordConnections();
        try {
            std::forward<Work>(work)();
        } catch (const std::exception& error) {
            // The action's failures are its own; the line must still be
            // hung up.
            workFailed(error);
        }
        HangUpNewConnection();
    }

    // Lists the connections before the work; runs whether or not BreakRC is
    // on. A listing that fails counts no connection.
    void RecordConnections();
    // With BreakRC on, lists them again and hangs up the connection listed
    // last if there are more than before. At most one is hung up, chosen by
    // the count alone: the two lists are not compared.
    void HangUpNewConnection();

private:
    static void workFailed(const std::exception& error);

    DialUp& m_dialUp;
    const Settings& m_settings;
    quint32 m_beforeCount = 0;
};
