#!/usr/bin/env python3
"""Every test CTest knows in a build folder has a time limit and a label: a hung case must end
on its own rather than hold the run until CI's own limit, and each case runs under its kind.

    check-test-properties.py <ctest> <build folder>
"""
import json
import subprocess
import sys

ctest, build = sys.argv[1], sys.argv[2]
listing = json.loads(subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                                    check=True, capture_output=True, text=True).stdout)
tests = listing.get("tests", [])
faults = []
for test in tests:
    properties = {p["name"]: p.get("value") for p in test.get("properties", [])}
    if not properties.get("TIMEOUT") or float(properties["TIMEOUT"]) <= 0:
        faults.append(f"{test['name']} has no time limit")
    if not properties.get("LABELS"):
        faults.append(f"{test['name']} has no label")
if not tests:
    faults.append("no test is listed")
if faults:
    print(f"check-test-properties: {len(faults)} faults among {len(tests)} tests:")
    print("\n".join("  " + f for f in faults[:20]))
    sys.exit(1)
print(f"check-test-properties: each of {len(tests)} tests has a time limit and a label")
