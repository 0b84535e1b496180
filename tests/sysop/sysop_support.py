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
