#!/usr/bin/env python3
"""Runs every GoogleTest program of a build tree as a developer runs it: whole, then shuffled.

    scripts/with-xvfb.sh scripts/suites-whole.py build/asan [-j N] [--filter REGEX] [--runs RUNS]

ctest runs each case in a process of its own; this runs each program with all its cases in one
process, once in their order ("whole") and once with --gtest_shuffle --gtest_repeat=2 ("shuffled"),
so that a case that leans on state an earlier case left (a counter, a setting, a transport) shows.
--runs whole (or shuffled) runs only that one. Each program gets the environment and working
directory ctest gives its cases (`ctest --show-only=json-v1`). Programs with label x11 or e2e run
one at a time on the caller's $DISPLAY (run the script through scripts/with-xvfb.sh), beside the
others; N programs run at once in all (default: half the CPUs this process may use). ASAN_OPTIONS
and UBSAN_OPTIONS default to those of scripts/test.sh. The output of a failed run goes to
<tree>/suites-whole/<program>.<run>.log (the shuffled run's seed is in it), and its last lines are
printed after the summary. Exit status 1 when any run failed.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import threading
import time

DEFAULT_OPTIONS = {
    "ASAN_OPTIONS": "detect_leaks=1:strict_string_checks=1",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
SERIAL_LABELS = {"x11", "e2e"}
RUNS = (("whole", []), ("shuffled", ["--gtest_shuffle", "--gtest_repeat=2"]))
# lines of a failed run's output printed after the summary
TAIL_LINES = 60


def programs(tree):
    """The GoogleTest programs of the tree: path -> (environment, working directory, labels)."""
    shown = subprocess.run(["ctest", "--test-dir", tree, "--show-only=json-v1"], check=True,
                           capture_output=True, text=True)
    found = {}
    for test in json.loads(shown.stdout).get("tests", []):
        command = test.get("command") or []
        if len(command) < 2 or not any(a.startswith("--gtest_filter=") for a in command[1:]):
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = found.get(command[0], ({}, None, set()))[0]
        for item in props.get("ENVIRONMENT", []):
            name, _, value = item.partition("=")
            env[name] = value
        labels = set(props.get("LABELS", []))
        if command[0] in found:
            labels |= found[command[0]][2]
        found[command[0]] = (env, props.get("WORKING_DIRECTORY"), labels)
    return found


def run(program, setting, args, timeout):
    env, cwd, _ = setting
    environment = dict(os.environ)
    for name, value in DEFAULT_OPTIONS.items():
        environment.setdefault(name, value)
    environment.update(env)
    start = time.monotonic()
    try:
        done = subprocess.run([program] + args, cwd=cwd, env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=timeout, start_new_session=True)
        status, output = done.returncode, done.stdout
    except subprocess.TimeoutExpired as expired:
        status, output = "timeout", expired.stdout or b""
    return status, output, time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree", help="the build tree, e.g. build/asan")
    parser.add_argument("-j", "--jobs", type=int, default=max(1, len(os.sched_getaffinity(0)) // 2))
    parser.add_argument("--filter", default="", help="only programs whose name this regex finds")
    parser.add_argument("--timeout", type=int, default=1800, help="seconds for one run of a program")
    parser.add_argument("--runs", choices=("both", "whole", "shuffled"), default="both",
                        help="the runs of each program (default: both)")
    options = parser.parse_args()
    runs = [r for r in RUNS if options.runs in ("both", r[0])]

    found = {p: s for p, s in programs(options.tree).items()
             if re.search(options.filter, os.path.basename(p))}
    if not found:
        print("suites-whole: no GoogleTest program found in " + options.tree, file=sys.stderr)
        return 2
    serial = sorted(p for p, s in found.items() if s[2] & SERIAL_LABELS)
    if serial and not os.environ.get("DISPLAY"):
        print("suites-whole: x11 and e2e programs need a display: run through scripts/with-xvfb.sh",
              file=sys.stderr)
        return 2
    logs = os.path.join(options.tree, "suites-whole")
    os.makedirs(logs, exist_ok=True)
    failed = []
    lock = threading.Lock()

    def run_program(program):
        for name, args in runs:
            log = os.path.join(logs, "%s.%s.log" % (os.path.basename(program), name))
            if os.path.exists(log):
                os.remove(log)
            status, output, seconds = run(program, found[program], args, options.timeout)
            line = "%-8s %-40s %6.1f s  %s" % (name, os.path.basename(program), seconds,
                                                 "ok" if status == 0 else "FAILED (%s)" % status)
            with lock:
                print(line, flush=True)
                if status != 0:
                    with open(log, "wb") as f:
                        f.write(output)
                    failed.append((os.path.basename(program), name, log))

    others = sorted(p for p in found if p not in serial)
    # the display programs, one at a time, are the longest chain: they start at once on this thread
    # while the others fill the remaining jobs (all of them when there is one job only, after which
    # the display programs follow)
    beside = options.jobs > 1 and bool(serial)
    workers = options.jobs - 1 if beside else options.jobs
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        pending = [pool.submit(run_program, p) for p in others]
        if beside:
            for program in serial:
                run_program(program)
        for future in pending:
            future.result()
    if not beside:
        for program in serial:
            run_program(program)
    print("%d programs, %d runs failed" % (len(found), len(failed)))
    for program, name, log in failed:
        print("  %s %s: %s" % (program, name, log))
    for program, name, log in failed:
        with open(log, "rb") as f:
            lines = f.read().decode("utf-8", "replace").splitlines()
        print("== %s %s, its last %d lines:" % (program, name, min(len(lines), TAIL_LINES)))
        print("\n".join(lines[-TAIL_LINES:]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
