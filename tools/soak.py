#!/usr/bin/env python3
"""Soak run of the real program on a faked clock, against a model of its own.

The built `kalvex` runs under libfaketime, its clock starting at --start
(local time in --zone) and running --rate times as fast as the real one, for
--days simulated days. It holds --events random recurring events of the four
steps (months, days, hours, minutes, some mixed), some with end dates and
delete flags. Each firing runs `mktemp` on a file named after the event; the
kernel stamps that file with the real time, which is turned back into the
faked time the program saw.

Every firing is compared with the occurrences that a model computes from the
rules the user guide states (written here on its own, with Python's zoneinfo:
months and days on the local calendar, hours and minutes as elapsed time, a
reading that the clock skips at the instant of the change, a reading shown
twice at its first showing). The report gives missing, extra and late
firings, and the program's resident memory and open descriptors at the
start and the end. Exit status 1 when any firing is missing or extra.

Not part of the test run: three days at 60 times take 72 minutes.
    tools/soak.py --build build [--days 3 --rate 60 --events 100 --seed 1]
"""

import argparse
import calendar
import datetime as dt
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from zoneinfo import ZoneInfo

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
UTC = dt.timezone.utc


# ---- the model ------------------------------------------------------------

class Zone:
    def __init__(self, name):
        self.tz = ZoneInfo(name)

    def local(self, instant):
        """The naive local reading of a UTC instant (seconds)."""
        return dt.datetime.fromtimestamp(instant, UTC).astimezone(self.tz).replace(tzinfo=None)

    def first_instant(self, reading):
        """The first instant at which the local clock shows `reading`; a
        reading in a gap stands for the change itself."""
        first = reading.replace(tzinfo=self.tz, fold=0).timestamp()
        if self.local(first) == reading:
            return first
        # In a gap: the change lies between the readings under both offsets.
        low = reading.replace(tzinfo=self.tz, fold=1).timestamp()
        high = first
        low, high = min(low, high), max(low, high)
        while high - low > 0.5:
            mid = (low + high) / 2
            if self.local(mid) < reading:
                low = mid
            else:
                high = mid
        return float(round(high))


def add_months(day, months):
    month0 = day.month - 1 + months
    year = day.year + month0 // 12
    month = month0 % 12 + 1
    return dt.date(year, month, min(day.day, calendar.monthrange(year, month)[1]))


class Series:
    """One event's occurrences: (local reading, instant) pairs."""

    def __init__(self, zone, event):
        self.zone = zone
        self.months, self.days = event.get("EvRecMonths", 0), event.get("EvRecDays", 0)
        self.clock = (event.get("EvRecHours", 0) * 60 + event.get("EvRecMinutes", 0)) * 60
        self.recurs = event.get("EvRec", False)
        self.finish = dt.date.fromisoformat(event["EvRecFinDate"]) if event.get("EVRecUseFinDate") else None
        reading = dt.datetime.fromisoformat(event["EvDate"] + "T" + event["EvTime"])
        self.at = (reading, zone.first_instant(reading))

    def advance(self):
        reading, instant = self.at
        if self.months or self.days:
            date = add_months(reading.date(), self.months) + dt.timedelta(days=self.days)
            reading = dt.datetime.combine(date, reading.time())
            instant = self.zone.first_instant(reading)
        if self.clock:
            instant += self.clock
            reading = self.zone.local(instant)
        self.at = (reading, instant)

    def instants(self, until):
        out = []
        while self.at[1] <= until:
            if self.finish and self.at[0].date() > self.finish:
                break
            out.append(self.at[1])
            if not self.recurs:
                break
            self.advance()
        return out


# ---- the run ----------------------------------------------------------------

def random_events(rng, count, start, hours_ahead, records, rate):
    events = []
    kinds = ["minutes", "hours", "days", "months", "days+hours", "hours+minutes", "days+minutes"]
    for i in range(count):
        kind = kinds[i % len(kinds)]
        step = {"EvRecMonths": 0, "EvRecDays": 0, "EvRecHours": 0, "EvRecMinutes": 0}
        if "minutes" in kind:
            step["EvRecMinutes"] = rng.randint(7, 180) if kind == "minutes" else rng.randint(1, 59)
        if "hours" in kind:
            step["EvRecHours"] = rng.randint(1, 12)
        if "days" in kind:
            step["EvRecDays"] = rng.randint(1, 2)
        if kind == "months":
            step["EvRecMonths"] = 1
        first = start + dt.timedelta(seconds=rng.randint(120, hours_ahead * 3600))
        if i % 10 == 0:  # some daily in the small hours, through the hour shown twice
            first = (start + dt.timedelta(days=1)).replace(hour=2, minute=rng.randint(0, 59))
            step = {"EvRecMonths": 0, "EvRecDays": 1, "EvRecHours": 0, "EvRecMinutes": 0}
        name = f"E{i:03d}"
        event = {"EvName": name, "EvDate": first.date().isoformat(), "EvTime": first.time().isoformat(),
                 "EvType": 1, "EvPath": "/usr/bin/mktemp", "EvParam": f"{records}/{name}.XXXXXXXX",
                 "EvRec": True, **step}
        if rng.random() < 0.3:
            event["EVRecUseFinDate"] = True
            event["EvRecFinDate"] = (start + dt.timedelta(hours=rng.randint(6, 60))).date().isoformat()
        if rng.random() < 0.3:
            event["EvDelete"] = True
        events.append(event)
    # The faked clock starts when libfaketime comes up in the program, some
    # real milliseconds after the process was started: this one-time event
    # measures that offset (with the latency of a launch) for the others.
    calibration = start + dt.timedelta(seconds=2 * rate)  # two real seconds in
    events.append({"EvName": "CAL", "EvDate": calibration.date().isoformat(),
                   "EvTime": calibration.time().isoformat(), "EvType": 1, "EvPath": "/usr/bin/mktemp",
                   "EvParam": f"{records}/CAL.XXXXXXXX"})
    return events


def process_figures(pid):
    rss = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--days", type=float, default=3)
    parser.add_argument("--rate", type=int, default=60)
    parser.add_argument("--events", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--zone", default="Europe/Berlin")
    parser.add_argument("--start", default="2027-10-29 12:00:00", help="local start, before the autumn change")
    parser.add_argument("--late", type=float, default=3.0,
                        help="faked seconds (beyond the calibrated offset) after which a firing counts as late")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    bin_dir = os.path.abspath(os.path.join(args.build, "bin"))
    if not os.path.exists(FAKETIME_LIB):
        sys.exit("libfaketime is missing: tools/setup.sh installs faketime")
    zone = Zone(args.zone)
    start_reading = dt.datetime.fromisoformat(args.start)
    start = int(zone.first_instant(start_reading))
    work = tempfile.mkdtemp(prefix="kvx-soak-")
    prog, records = os.path.join(work, "prog"), os.path.join(work, "records")
    for folder in (prog, records, os.path.join(work, "config"), os.path.join(work, "run")):
        os.makedirs(folder, mode=0o700)
    shutil.copy2(os.path.join(bin_dir, "kalvex"), prog)
    events = random_events(random.Random(args.seed), args.events, start_reading, 6, records, args.rate)
    subprocess.run([os.path.join(bin_dir, "kvxdat"), "write", os.path.join(prog, "kalvex.dat")],
                   input=json.dumps(events).encode(), check=True)

    env = dict(os.environ, LD_PRELOAD=FAKETIME_LIB, FAKETIME=f"@{start} x{args.rate}", FAKETIME_FMT="%s",
               TZ=args.zone, QT_QPA_PLATFORM="offscreen", HOME=work,
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=os.path.join(work, "run"))
    real_seconds = args.days * 86400 / args.rate
    print(f"soak: {args.events} events, {args.days} days from {args.start} {args.zone} at {args.rate}x "
          f"({real_seconds / 60:.0f} real minutes); work folder {work}", flush=True)
    real_start = time.time()
    program = subprocess.Popen([os.path.join(prog, "kalvex")], env=env, cwd=work,
                               stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "stderr"), "wb"))
    time.sleep(3)
    first = process_figures(program.pid)
    deadline = real_start + real_seconds
    while time.time() < deadline and program.poll() is None:
        time.sleep(min(30, max(0.0, deadline - time.time())))
        done = (time.time() - real_start) / real_seconds
        print(f"  {done:4.0%}  firings so far {len(os.listdir(records))}", flush=True)
    alive = program.poll() is None
    last = process_figures(program.pid) if alive else (0, 0)
    real_end = time.time()
    program.send_signal(signal.SIGTERM)
    program.wait(timeout=30)

    def faked(real):
        return start + (real - real_start) * args.rate

    # Firings close to the end may or may not have happened: compare up to a
    # margin before it.
    cutoff = faked(real_end) - 30 * args.rate / 60
    fired = {}
    for entry in os.scandir(records):
        stamp = faked(entry.stat().st_mtime_ns / 1e9)
        if stamp <= cutoff:
            fired.setdefault(entry.name.split(".")[0], []).append(stamp)
    calibration = events[-1]
    calibrated = fired.pop(calibration["EvName"], [])
    if len(calibrated) != 1:
        sys.exit(f"the calibration event fired {len(calibrated)} times; the work folder is {work}")
    offset = calibrated[0] - Series(zone, calibration).at[1]
    print(f"start offset and launch latency: {offset / args.rate * 1000:.1f} real ms "
          f"({offset:.2f} faked s), taken off every firing")
    fired = {name: [stamp - offset for stamp in stamps] for name, stamps in fired.items()}
    # A firing is matched to an occurrence within 50 real ms of jitter.
    slack = max(args.late, 0.05 * args.rate)
    missing, extra, lateness = [], [], []
    for event in events[:-1]:
        expected = Series(zone, event).instants(cutoff - args.late)
        actual = sorted(fired.get(event["EvName"], []))
        for when in expected:
            match = next((a for a in actual if -slack <= a - when <= 60 + slack), None)
            if match is None:
                missing.append((event["EvName"], when))
            else:
                actual.remove(match)
                lateness.append(match - when)
        extra += [(event["EvName"], a) for a in actual if a <= cutoff - 2 * args.late]

    def show(instant):
        return zone.local(instant).isoformat(sep=" ")

    total = sum(len(v) for v in fired.values())
    print(f"firings compared: {total} recorded, {len(lateness)} matched the model")
    print(f"missing: {len(missing)}   extra: {len(extra)}   "
          f"late (> {args.late:g} faked s): {sum(1 for x in lateness if x > args.late)}")
    if lateness:
        ordered = sorted(lateness)
        print(f"lateness, faked s: median {statistics.median(ordered):.2f}, "
              f"99th {ordered[int(0.99 * (len(ordered) - 1))]:.2f}, worst {ordered[-1]:.2f} "
              f"(one real ms is {args.rate / 1000:g} faked s)")
    for name, when in missing[:20]:
        print(f"  missing {name} at {show(when)}")
    for name, when in extra[:20]:
        print(f"  extra   {name} at {show(when)}")
    print(f"program: {'alive' if alive else 'ENDED EARLY'}; resident memory {first[0]} KiB at start, "
          f"{last[0]} KiB at the end; open descriptors {first[1]} at start, {last[1]} at the end")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if missing or extra or not alive else 0


if __name__ == "__main__":
    sys.exit(main())
