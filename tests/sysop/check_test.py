"""phonedoor --check: each set-up mistake found before a caller meets it, a good set-up passed."""
import os
import socket
import unittest

from sysop_support import SysopCase, directory, line

DOOR_SYS = b"COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n"
# The nodes' user when the tests run as root, who may write anything.
NODE_USER = 65534 if os.geteuid() == 0 else None


class CheckTest(SysopCase):
    def setUp(self):
        super().setUp()
        os.chmod(self.node, 0o755)
        self.write("DOOR.SYS", DOOR_SYS)
        self.write("shared/PHONE.LST", directory(line("BOARD", "*   555-1234", "", "", "")), mode=0o666)
        os.chmod(self.path("shared"), 0o777)

    def check(self, *arguments, line_value="stdio", user=NODE_USER):
        return self.run_door("--check", *arguments, env={"PHONEDOOR_COM1": line_value}, user=user)

    def test_a_good_set_up_passes_and_changes_nothing(self):
        before = sorted(os.listdir(self.path("shared")))
        result = self.check("--directory", "shared")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b"ok: the PHONE.LST a call would use: shared/PHONE.LST, 1 entry", result.stdout)
        self.assertIn(b"ok: drop file DOOR.SYS (DOOR.SYS, 6 lines): a remote call on COM1 at 9600 baud, ANSI colour", result.stdout)
        self.assertTrue(result.stdout.endswith(b"A call would work.\n"))
        self.assertEqual(sorted(os.listdir(self.path("shared"))), before)

    def test_names_its_user_and_warns_for_root(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run as another user")
        self.assertIn(b"warning: checked as root", self.check("--directory", "shared", user=0).stdout)
        self.assertIn(b"ok: checked as nobody (uid 65534)", self.check("--directory", "shared").stdout)

    def test_each_mistake_is_a_problem_with_what_to_do(self):
        if NODE_USER is None:
            self.skipTest("needs root to run as the nodes' user")
        cases = [
            ("--directory naming the drop file", {"arguments": ("--directory", "DOOR.SYS")},
             b"rename it PHONE.LST, or give its folder"),
            ("a folder the door cannot write", {"folder": 0o755},
             b"problem: files cannot be made in "),
            ("an unreadable PHONE.LST", {"file": 0o600},
             b"problem: shared/PHONE.LST cannot be read by nobody"),
            ("a PHONE.LST the door cannot write", {"file": 0o644},
             b"problem: shared/PHONE.LST cannot be written by nobody"),
            ("a line value of no known form", {"line": "COM1"}, b"PHONEDOOR_COM1=COM1: not a line this door knows"),
            ("a connect value without its port", {"line": "connect:127.0.0.1"}, b"not HOST:PORT"),
            ("a serial device that is not there", {"line": "/dev/ttyNOSUCH"}, b"PHONEDOOR_COM1=/dev/ttyNOSUCH: No such file"),
            ("the idle default on a remote call", {"line": "idle"}, b"an idle modem with no caller"),
            ("a missing drop file", {"arguments": ("NODE9/DOOR.SYS", "--directory", "shared")},
             b"problem: the drop file NODE9/DOOR.SYS does not read"),
        ]
        for what, change, found in cases:
            with self.subTest(what):
                os.chmod(self.path("shared"), change.get("folder", 0o777))
                os.chmod(self.path("shared/PHONE.LST"), change.get("file", 0o666))
                result = self.check(*change.get("arguments", ("--directory", "shared")),
                                    line_value=change.get("line", "stdio"))
                self.assertEqual(result.returncode, 1, what)
                self.assertIn(found, result.stdout + result.stderr)
                self.assertTrue(result.stdout.endswith(b"a call would not work.\n"))

    def test_no_directory_warns_that_the_nodes_may_split(self):
        os.chmod(self.node, 0o777)
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b"note: no PHONE.LST at PHONE.LST: a call's first add makes it there", result.stdout)
        self.assertIn(b"nodes share one only through the same --directory", result.stdout)
        self.assertFalse(os.path.exists(self.path("PHONE.LST")))

    def test_a_serial_device_is_opened_only_with_try_line(self):
        # A pseudo-terminal stands in for the modem's device; the door's user here may use it.
        controller, device = os.openpty()
        try:
            value = os.ttyname(device)
            result = self.check("--directory", "shared", line_value=value, user=None)
            self.assertIn(b"a serial device the door may use (not opened", result.stdout)
            result = self.check("--directory", "shared", "--try-line", line_value=value, user=None)
            self.assertIn(b"opened, and closed again", result.stdout)
        finally:
            os.close(controller)
            os.close(device)

    def test_the_line_is_connected_only_with_try_line(self):
        with socket.socket() as board:
            board.bind(("127.0.0.1", 0))
            board.listen(1)
            board.settimeout(0.5)
            value = "connect:127.0.0.1:%d" % board.getsockname()[1]
            result = self.check("--directory", "shared", line_value=value)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn(b"well formed (not connected", result.stdout)
            with self.assertRaises(socket.timeout):
                board.accept()
            result = self.check("--directory", "shared", "--try-line", line_value=value)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn(b"connected, and closed again", result.stdout)
            board.accept()[0].close()


if __name__ == "__main__":
    unittest.main()
