#!/usr/bin/env python3
"""Reads a ctest JUnit report and tells whether every failed test failed only by LeakSanitizer's
tracer crashing at exit. Prints "only-exit-crashes" and then the names of those tests, one a line,
or "other" when any failure has another cause (or nothing identifies the cause)."""

import re
import sys
import xml.etree.ElementTree as ET

TRACER = re.compile(r"Tracer caught signal \d+")
# QtTest's last line: every function passed.
ALL_PASSED = re.compile(r"^Totals: \d+ passed, 0 failed", re.M)
# QtTest's marks of a failed check, and the sanitizers' own reports.
FAILED = re.compile(r"^(FAIL!|XPASS)|ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:", re.M)


def main(path):
    root = ET.parse(path).getroot()
    crashed = []
    for case in root.iter("testcase"):
        if case.get("status") in ("run", "notrun", "disabled"):
            continue
        if case.find("failure") is None and case.get("status") not in ("fail",):
            continue
        out = "".join(e.text or "" for e in case.iter("system-out"))
        if TRACER.search(out) and ALL_PASSED.search(out) and not FAILED.search(out):
            crashed.append(case.get("name"))
        else:
            print("other")
            return
    if not crashed:
        print("other")
        return
    print("only-exit-crashes")
    for name in crashed:
        print(name)


if __name__ == "__main__":
    main(sys.argv[1])
