"""phonedoor --deleted, --restore and --forget-before on PHONE.DEL files made by hand: what is refused
leaves both files as they were; what is restored comes back at the end of PHONE.LST once; what is
forgotten keeps the numbers of the rest."""
import os
import re
import shutil
import subprocess
import unittest

from sysop_support import PROGRAM, SysopCase, directory, line

CENTRAL = line("TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET")
CENTRAL_2 = line("TANDNET CENTRAL", "*   555-0000", "300", "NIGHTS", "")
OWL = line("NIGHT OWL", "*   555-9876", "9600", "NIGHTS", "KORVO")
ALPHA = line("ALPHA", "212-555-0001", "2400", "24 HOURS", "TANDNET")


def record(header, *lines):
    return header.encode() + b"\r\n" + directory(*lines)


# Record 1 and 2 by a Linux node, 3 by a DOS node (no number), 4 restores 2.
DELETED = (record("deleted 1 2026-05-01 10:00:00 node 1 by JO", CENTRAL, CENTRAL_2)
           + record("deleted 2 2026-06-01 11:00:00 node 2 by SAM", OWL)
           + record("deleted 2027-01-01 12:00:00 node unknown by unknown", ALPHA)
           + record("restored 4 2027-01-01 13:00:00 record 2 by root"))


class DeletedTest(SysopCase):
    def sysop(self, *words):
        return self.run_door(*words, "--directory", self.node)

    def test_a_restore_that_cannot_be_done_changes_nothing(self):
        cases = [
            ("a number that is not there", ["9"], directory(ALPHA), "there is no deleted record 9"),
            ("a restore's own record", ["4"], directory(), "there is no deleted record 4"),
            ("restored already", ["2"], directory(), "record 2 is restored already"),
            ("its lines never left PHONE.LST", ["1"], directory(CENTRAL_2, CENTRAL), "record 1 was not done"),
            ("named twice", ["1", "1"], directory(), "record 1 is named twice"),
            ("one good and one bad", ["3", "2"], directory(), "record 2 is restored already"),
        ]
        for what, numbers, phone_list, said in cases:
            with self.subTest(what):
                self.write("PHONE.LST", phone_list)
                self.write("PHONE.DEL", DELETED)
                run = self.sysop("--restore", *numbers)
                self.assertEqual(run.returncode, 1)
                self.assertIn(said, run.stderr.decode())
                self.assertEqual(self.read("PHONE.LST"), phone_list)
                self.assertEqual(self.read("PHONE.DEL"), DELETED)

    def test_restored_lines_come_at_the_end_byte_for_byte_once(self):
        hand_edited = line("HAND EDITED", "\x1b[31m555-1", "", "", "")
        deleted = DELETED + record("deleted 5 2027-01-02 09:00:00 node 3 by JO", hand_edited)
        cases = [
            ("after whole lines", directory(OWL), directory(OWL)),
            ("after a last line without its end", directory(OWL)[:-2], directory(OWL)),
            ("at a Ctrl-Z, the tail after it gone", directory(OWL) + b"\x1aold tail", directory(OWL)),
        ]
        for what, before, kept in cases:
            with self.subTest(what):
                self.write("PHONE.LST", before)
                self.write("PHONE.DEL", deleted)
                run = self.sysop("--restore", "3", "1", "5")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(self.read("PHONE.LST"), kept + directory(ALPHA, CENTRAL, CENTRAL_2, hand_edited))
                marks = self.read("PHONE.DEL")[len(deleted):].split(b"\r\n")
                self.assertEqual([m.split(b" ")[:2] + m.split(b" ")[4:6] for m in marks[:-1]],
                                 [[b"restored", n, b"record", r] for n, r in ((b"6", b"3"), (b"7", b"1"), (b"8", b"5"))])
                again = self.sysop("--restore", "1")
                self.assertEqual(again.returncode, 1)

    @unittest.skipUnless(shutil.which("strace"), "strace injects the failures")
    def test_a_restore_that_fails_on_the_disk_leaves_both_files(self):
        # The syncs of PHONE.LST's append come first, then PHONE.DEL's, after the lines are in PHONE.LST.
        before = directory(OWL) + b"\x1atail"
        for which in self.restore_calls("fsync", before, DELETED):
            with self.subTest(which):
                run = self.restore_traced("inject=fsync:error=ENOSPC:when=%d" % which, before, DELETED)
                self.assertEqual(run.returncode, 101, run.stderr)
                self.assertEqual(self.read("PHONE.LST"), before)
                self.assertEqual(self.read("PHONE.DEL"), DELETED)
        # Forgetting writes its work file and syncs it before the rename.
        run = subprocess.run(["strace", "-f", "-o", "/dev/null", "-e", "inject=fsync:error=ENOSPC",
                              PROGRAM, "--forget-before", "2027-01-01", "--directory", self.node], capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 101, run.stderr)
        self.assertEqual(self.read("PHONE.DEL"), DELETED)
        self.assertFalse(os.path.exists(self.path("TEMP.del")))

    @unittest.skipUnless(shutil.which("strace"), "strace kills the program")
    def test_a_restore_killed_at_any_write_leaves_its_lines_all_in_or_none(self):
        # More lines than one block of the file calls takes, so that the lines take several writes.
        many = [line("BOARD %d" % i, "*   555-%04d" % i, "2400", "24 HOURS", "") for i in range(8000)]
        before = directory(OWL) + b"\x1atail"
        deleted = record("deleted 1 2027-01-01 10:00:00 node 1 by JO", *many)
        for which in self.restore_calls("write", before, deleted):
            with self.subTest(which):
                self.restore_traced("inject=write:signal=KILL:when=%d" % which, before, deleted)
                data = self.read("PHONE.LST").split(b"\x1a")[0]
                self.assertIn(data.count(b"\r\n"), (1, 1 + len(many)), "lines readable after the kill")
                self.assertIn(data, (directory(OWL), directory(OWL, *many)))

    def restore_traced(self, expression, before, deleted, trace="/dev/null"):
        """--restore 1 from those files under strace with the expression."""
        self.write("PHONE.LST", before)
        self.write("PHONE.DEL", deleted)
        return subprocess.run(["strace", "-f", "-o", trace, "-e", expression, PROGRAM, "--restore", "1",
                               "--directory", self.node], capture_output=True, timeout=60)

    def restore_calls(self, call, before, deleted):
        """The calls of that kind a restore makes that goes well, counted from 1, for the cases to fail in turn."""
        trace = self.path("trace")
        run = self.restore_traced("trace=" + call, before, deleted, trace)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(trace) as f:
            calls = sum(1 for l in f if re.match(r"(\d+ +)?%s\(" % call, l))
        os.remove(trace)
        self.assertGreaterEqual(calls, 2)
        return range(1, calls + 1)

    def test_deleted_shows_each_record_and_what_became_of_it(self):
        self.write("PHONE.LST", directory(OWL))
        self.write("PHONE.DEL", DELETED + record("deleted 5 2027-01-02 09:00:00 node 3 by JO", line("\x1b[2J", "", "", "", "")))
        out = self.sysop("--deleted").stdout.decode()
        headers = [l for l in out.split("\n") if l and not l.startswith(" ")]
        self.assertEqual([h.split(" ")[:2] for h in headers],
                         [["deleted", "5"], ["restored", "4"], ["deleted", "3"], ["deleted", "2"], ["deleted", "1"]])
        self.assertIn("  1 line, can be restored\n    \\x1B[2J", out)
        self.assertIn("deleted 3 2027-01-01 12:00:00 node unknown by unknown\n  1 line, can be restored", out)
        self.assertIn("  1 line, restored as record 4, 2027-01-01 13:00:00 by root", out)
        self.assertIn("  2 lines, can be restored", out)

    def test_a_delete_killed_and_done_again_is_not_done(self):
        self.write("PHONE.LST", directory(OWL))
        self.write("PHONE.DEL", record("deleted 1 2027-01-01 10:00:00 node 1 by JO", CENTRAL)
                   + record("deleted 2 2027-01-01 10:01:00 node 1 by JO", CENTRAL, CENTRAL_2))
        out = self.sysop("--deleted").stdout.decode()
        self.assertIn("  1 line, not done: record 2 holds its lines", out)
        self.assertEqual(self.sysop("--restore", "1").returncode, 1)

    def test_forgetting_keeps_the_numbers_of_the_rest(self):
        self.write("PHONE.LST", directory())
        self.write("PHONE.DEL", DELETED)
        run = self.sysop("--forget-before", "2026-12-01")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, b"3 records forgotten\n")
        kept = self.read("PHONE.DEL").split(b"\r\n")
        self.assertEqual(kept[:2], [b"deleted 3 2027-01-01 12:00:00 node unknown by unknown", ALPHA])
        self.assertTrue(kept[2].startswith(b"forgotten 5 ") and b" before 2026-12-01 by " in kept[2], kept[2])
        self.assertEqual(self.sysop("--restore", "3").returncode, 0)
        self.assertEqual(self.read("PHONE.LST"), directory(ALPHA))
        self.assertTrue(self.read("PHONE.DEL").split(b"\r\n")[3].startswith(b"restored 6 "))

    def test_wrong_words_and_no_file(self):
        for words in (["--forget-before", "2026-13-01"], ["--forget-before", "yesterday"], ["--restore"]):
            with self.subTest(words):
                run = self.sysop(*words)
                self.assertEqual(run.returncode, 1)
                self.assertIn(b"Usage: phonedoor ", run.stderr)
        self.write("PHONE.LST", directory(OWL))
        run = self.sysop("--deleted")
        self.assertEqual((run.returncode, run.stdout), (0, b"No deleted entries are kept in PHONE.DEL.\n"))


if __name__ == "__main__":
    unittest.main()
