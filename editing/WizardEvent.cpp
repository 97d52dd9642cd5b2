#include "editing/WizardEvent.h"

#include "events/EvTable.h"

bool WizardEvent::playsCustomSound(EventType type)
{
    return type == EventType::Notification || type == EventType::CheckMailbox;
}

void WizardEvent::appendTo(EvTable& table) const
{
    table.append();
    table.setString(EvField::EvName, name);
    table.setBool(EvField::EvInactive, inactive);
    table.setBool(EvField::EvDelete, deleteOnCompletion);
    table.setInteger(EvField::EvType, qint64(type));
    table.setInteger(EvField::EvShutType, qint64(shutdownType));
    table.setString(EvField::EvPath, path);
    table.setString(EvField::EvParam, parameters);
    table.setString(EvField::EvURL, url);
    table.setDate(EvField::EvDate, date);
    table.setTime(EvField::EvTime, time);
    table.setBool(EvField::EvInterval, interval);
    table.setTime(EvField::EvIntBTime, intervalBegin);
    table.setTime(EvField::EvIntETime, intervalEnd);
    table.setString(EvField::EvCS, playsCustomSound(type) ? customSound : QString());
    table.setBool(EvField::EvRec, recurring);
    table.setInteger(EvField::EvRecMonths, recMonths);
    table.setInteger(EvField::EvRecDays, recDays);
    table.setInteger(EvField::EvRecHours, recHours);
    table.setInteger(EvField::EvRecMinutes, recMinutes);
    table.setString(EvField::EvMMBody, mailBody);
    table.setString(EvField::EvMMAddress, mailAddress);
    table.setString(EvField::EvMMSubj, mailSubject);
    table.setDate(EvField::EvRecFinDate, finishDate);
    table.setBool(EvField::EVRecUseFinDate, useFinishDate);
    table.post();
}
