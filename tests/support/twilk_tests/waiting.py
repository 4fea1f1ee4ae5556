"""Waiting for something to happen without racing the machine's load, and the failure a test
raises when a check does not hold.

Standard library only.
"""

import time


class Failure(AssertionError):
    """A check that did not hold: a test's failure, not an error in it."""


def check(condition, message):
    if not condition:
        raise Failure(message)


# A wait bounds a hang, not a speed: on a loaded machine a sanitized program may take many times
# its usual time to get somewhere, and a verdict must not depend on that. However short a wait is
# asked to be, it gives up only after this long.
PATIENCE = 120


def patience(timeout):
    return max(timeout, PATIENCE)


def poll(what, probe, timeout, interval=0.05):
    """Calls probe() until it returns something true, and returns that; gives up after `timeout`
    seconds, or PATIENCE where that is longer."""
    timeout = patience(timeout)
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)
