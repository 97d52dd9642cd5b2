#!/usr/bin/python3
"""Prints the occurrences of each event of an iCalendar file between two
instants, as Python's icalendar and recurring_ical_events expand them:
one line per occurrence, the UID and the start in seconds since 1970."""
import datetime
import sys

import icalendar
import recurring_ical_events


def main():
    path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    utc = datetime.timezone.utc
    window = (datetime.datetime.fromtimestamp(start, utc), datetime.datetime.fromtimestamp(end, utc))
    for event in recurring_ical_events.of(calendar).between(*window):
        print(event["UID"], int(event["DTSTART"].dt.timestamp()))


main()
