#pragma once

#include "events/EventType.h"

// Which page of the event wizard follows which. The wizard shows eleven
// pages; between the type page and the date-and-time page it shows only the
// one page that holds the chosen type's own values, so the order depends on
// the type alone.
class WizardFlow {
public:
    enum Page : int {
        Welcome = 0,
        Name = 1,
        Type = 2,
        Shutdown = 3,
        Launch = 4,
        MailMessage = 5,
        Url = 6,
        Startup = 7,
        CustomSound = 8,
        When = 9,
        Recurrence = 10,
    };
    static constexpr int kPageCount = 11;
    // What "Next >" on the last page leads to: the wizard closes with Finish.
    static constexpr int kFinish = -1;

    // The page "Next >" goes to from `page`, or kFinish.
    static int nextPage(int page, EventType type);
    // The page "< Back" goes to from `page`; the welcome page has no page
    // before it and stays where it is.
    static int backPage(int page, EventType type);

    // The page that holds the type's own values; Time synchronization has
    // none, so the type page itself stands in for it.
    static int parameterPage(EventType type);

    static bool backEnabled(int page) { return page != Welcome; }
    // The last page offers "Finish" in place of "Next >".
    static bool isLastPage(int page) { return page == Recurrence; }
    // A startup message is shown when the program starts on its date, so it
    // has no time of day to choose.
    static bool timePickerEnabled(EventType type) { return type != EventType::StartupMessage; }
};
