#!/usr/bin/env python3
"""apt_guest.sh's hook on made-up transactions, as apt would describe them: what an install may
do and records, and what a removal may take. Touches no package.

Usage: apt_guest_test.py [unittest args]
"""
import os
import subprocess
import sys
import tempfile
import unittest

GUEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "apt_guest.sh")

# Names no Debian archive has, so that dpkg knows none of them.
NEW = "twilk-guest-new - - none < 1.0 amd64 none /var/cache/apt/archives/twilk-guest-new_1.0_amd64.deb"
NEW_CONFIGURED = "twilk-guest-new - - none < 1.0 amd64 none **CONFIGURE**"
NEW_ALL = "twilk-guest-data - - none < 2 all foreign /var/cache/apt/archives/twilk-guest-data_2_all.deb"
NEW_PLUS = "twilk-guest++ - - none < 3 i386 same /var/cache/apt/archives/twilk-guest++_3_i386.deb"
UPGRADE = "twilk-guest-old 1.0 amd64 none < 1.1 amd64 none /var/cache/apt/archives/twilk-guest-old_1.1_amd64.deb"
DOWNGRADE = "twilk-guest-old 1.1 amd64 none > 1.0 amd64 none /var/cache/apt/archives/twilk-guest-old_1.0_amd64.deb"
RECONFIGURE = "twilk-guest-old 1.0 amd64 none = 1.0 amd64 none **CONFIGURE**"
REMOVE_OLD = "twilk-guest-old 1.0 amd64 none > - - none **REMOVE**"
REMOVE_NEW = "twilk-guest-new 1.0 amd64 none > - - none **REMOVE**"
REMOVE_NEW_I386 = "twilk-guest-new 1.0 i386 same > - - none **REMOVE**"
REMOVE_DATA = "twilk-guest-data 2 all foreign > - - none **REMOVE**"


def hook(mode, actions, removing=()):
    """(exit status, lines of the record) after the hook has read `actions`."""
    with tempfile.TemporaryDirectory() as state:
        with open(os.path.join(state, "removing"), "w") as out:
            out.writelines(package + "\n" for package in removing)
        account = "VERSION 3\nAPT::Architecture=amd64\nDPkg::Pre-Install-Pkgs::=hook\n\n" + "".join(
            action + "\n" for action in actions)
        run = subprocess.run([GUEST, mode, state], input=account, text=True, capture_output=True)
        added = os.path.join(state, "added")
        record = open(added).read().splitlines() if os.path.exists(added) else []
        return run.returncode, record


class InstallTest(unittest.TestCase):
    CASES = [
        # name, apt's actions, accepted, what the record holds
        ("nothing", [], True, []),
        ("one new package, unpacked then configured", [NEW, NEW_CONFIGURED], True,
         ["twilk-guest-new:amd64 not-installed"]),
        ("each new one by its architecture, names with +", [NEW, NEW_ALL, NEW_PLUS], True,
         ["twilk-guest-new:amd64 not-installed", "twilk-guest-data:all not-installed",
          "twilk-guest++:i386 not-installed"]),
        ("configuring one that is there", [NEW, RECONFIGURE], True, ["twilk-guest-new:amd64 not-installed"]),
        ("an upgrade", [NEW, UPGRADE], False, None),
        ("a downgrade", [DOWNGRADE], False, None),
        ("a removal", [REMOVE_OLD, NEW], False, None),
    ]

    def test_cases(self):
        for name, actions, accepted, record in self.CASES:
            with self.subTest(name):
                status, recorded = hook("plan-install", actions)
                self.assertEqual(status == 0, accepted)
                if accepted:
                    self.assertEqual(recorded, record)


class RemoveTest(unittest.TestCase):
    CASES = [
        # name, apt's actions, the packages asked to go, accepted
        ("what was asked", [REMOVE_NEW, REMOVE_DATA], ["twilk-guest-new:amd64", "twilk-guest-data:all"], True),
        ("less than was asked", [REMOVE_NEW], ["twilk-guest-new:amd64", "twilk-guest-data:all"], True),
        ("configuring what stays", [REMOVE_NEW, RECONFIGURE], ["twilk-guest-new:amd64"], True),
        ("one more", [REMOVE_NEW, REMOVE_OLD], ["twilk-guest-new:amd64"], False),
        ("the same name, another architecture", [REMOVE_NEW_I386], ["twilk-guest-new:amd64"], False),
        ("an install", [REMOVE_NEW, NEW_ALL], ["twilk-guest-new:amd64"], False),
    ]

    def test_cases(self):
        for name, actions, removing, accepted in self.CASES:
            with self.subTest(name):
                status, _ = hook("plan-remove", actions, removing)
                self.assertEqual(status == 0, accepted)


if __name__ == "__main__":
    unittest.main(argv=sys.argv)
