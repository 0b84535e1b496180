"""What the sysop commands' tests share: the program, a fresh node folder, a PHONE.LST of lines."""
import os
import subprocess
import tempfile
import unittest

PROGRAM = os.environ["PHONEDOOR"]


def line(name, phone, baud, hours, system):
    """A PHONE.LST line in the add's stored form (fields given already stored, unfilled)."""
    return (name.ljust(20) + "  " + phone + "  " + baud.ljust(5) + "  " + hours.ljust(25) + " " + system).encode("cp437")


def directory(*lines):
    return b"".join(l + b"\r\n" for l in lines)


# Lines whose fields need what the formats and the code page ask for: a local number, quotes, commas
# and markup, a spreadsheet formula's first characters, letters beyond ASCII.
AWKWARD_LINES = [
    line("THE OUTER LIMITS", "*   555-2471", "14400", "6PM-8AM DAILY", "TANDNET"),
    line("A, \"QUOTED\" <B>&", "617-555-0614", "2400", "", ""),
    line("=HYPERLINK(1)", "-55-555-1234", "@300", "+24 HRS", "'=X"),
    line("CAF\u00c9 \u2592", "*   555-0000", "", "", "MOSSGATE"),
]


class SysopCase(unittest.TestCase):
    program = PROGRAM

    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.node = self._folder.name

    def tearDown(self):
        self._folder.cleanup()

    def path(self, name):
        return os.path.join(self.node, name)

    def write(self, name, data, mode=None):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_door(self, *arguments, env=None, stdin=subprocess.DEVNULL, user=None):
        environment = {"PATH": "/usr/bin:/bin", "PHONEDOOR_COM1": "absent"}
        environment.update(env or {})
        return subprocess.run([PROGRAM, *arguments], cwd=self.node, env=environment, stdin=stdin,
                              capture_output=True, timeout=60, user=user)
