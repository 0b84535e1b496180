"""phonedoor --import: rows stored as an add stores them, all in one append or none."""
import os
import resource
import subprocess
import unittest

from sysop_support import AWKWARD_LINES, SysopCase, directory, line

ADDED = AWKWARD_LINES + [line(" LEADING BLANK", "*    55-0001", "9600 ", "24 HRS  ", "X  ")]


class ImportTest(SysopCase):
    def round_trip(self, original):
        self.write("from/PHONE.LST", original)
        export = self.run_door("--export", "csv", "--directory", "from")
        self.assertEqual(export.returncode, 0, export.stderr)
        self.write("export.csv", export.stdout)
        os.mkdir(self.path("to"))
        return self.run_door("--import", "export.csv", "--directory", "to")

    def test_export_then_import_gives_the_file_byte_for_byte_and_again_stores_nothing(self):
        original = directory(*ADDED)
        result = self.round_trip(original)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("to/PHONE.LST"), original)
        self.assertIn(b"stored 5, skipped 0", result.stdout)
        again = self.run_door("--import", "export.csv", "--directory", "to")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn(b"stored 0, skipped 5", again.stdout)
        self.assertEqual(self.read("to/PHONE.LST"), original)

    def test_plain_rows_are_stored_as_an_add_stores_them(self):
        self.write("plain.csv", "name,phone,baud,hours,system\n"
                   "night owl,*555-1234,2400b,24 hrs 7 days,tnet\n"
                   "Far Away,212-555-1234,,,\n".encode())
        result = self.run_door("--import", "plain.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("PHONE.LST"), directory(
            line("NIGHT OWL", "*   555-1234", "2400b", "24 HRS 7 DAYS", "TNET"),
            line("FAR AWAY", "212-555-1234", "", "", "")))

    def test_a_row_an_add_could_not_store_refuses_the_whole_file(self):
        before = directory(ADDED[0])
        header = "name,phone,local,baud,hours,system\r\n"
        good = "GOOD BOARD,555-7777,yes,2400,,\r\n"
        cases = [
            ("a name longer than 20", "A NAME OF TWENTY-ONE!,555-1111,yes,,,\r\n", "name: longer than its 20 characters"),
            ("a local number too short", "SHORT,555-111,yes,,,\r\n", "phone: a local number has 8 characters"),
            ("a local number too long", "LONG,555-11112,yes,,,\r\n", "phone: longer than its 8 characters"),
            ("a number too short", "SHORT,212-555-111,no,,,\r\n", "phone: a number has 12 characters"),
            ("a character code page 437 lacks", "EURO \u20ac,555-1111,yes,,,\r\n", "name: code page 437 has no U+20AC"),
            ("a control character", "\"TAB\tBED\",555-1111,yes,,,\r\n", "name: it holds a control character"),
            ("a field too few", "FEW,555-1111,yes,,\r\n", "6 fields wanted, not 5"),
            ("local neither yes nor no", "WHICH,555-1111,maybe,,,\r\n", "local: yes or no"),
            ("a quote never closed", "\"OPEN,555-1111,yes,,,\r\n", "a quoted field is never closed"),
        ]
        for what, row, why in cases:
            with self.subTest(what):
                self.write("PHONE.LST", before)
                self.write("bad.csv", (header + good + row + good.replace("7777", "8888")).encode())
                result = self.run_door("--import", "bad.csv")
                self.assertEqual(result.returncode, 1)
                self.assertIn(("bad.csv line 3: refused: " + why).encode(), result.stderr)
                self.assertIn(b"nothing stored", result.stdout)
                self.assertEqual(self.read("PHONE.LST"), before)

    def test_a_refused_or_empty_import_makes_no_directory(self):
        for rows, status in ((b"NAME,123,,,\n", 1), (b"name,phone,local,baud,hours,system\r\n", 0)):
            self.write("rows.csv", rows)
            self.assertEqual(self.run_door("--import", "rows.csv").returncode, status)
            self.assertEqual(sorted(os.listdir(self.node)), ["rows.csv"])

    def test_a_number_already_there_or_earlier_is_skipped_by_its_digits(self):
        self.write("PHONE.LST", directory(line("THERE", "212-555-1234", "", "", "")))
        self.write("rows.csv", b"SAME DIGITS,212 555 1234,,,\n"
                   b"FIRST,*555-0001,,,\nAGAIN,*555 0001,,,\n"
                   b"NO DIGITS,*TBA-TBA!,,,\nNO DIGITS 2,*TBA-TBA!,,,\n")
        result = self.run_door("--import", "rows.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"stored 3, skipped 2", result.stdout)
        names = [l[:20].strip() for l in self.read("PHONE.LST").split(b"\r\n") if l]
        self.assertEqual(names, [b"THERE", b"FIRST", b"NO DIGITS", b"NO DIGITS 2"])

    def test_dry_run_says_what_it_would_store_and_changes_nothing(self):
        self.write("rows.csv", b"NEW,*555-0001,,,\n")
        result = self.run_door("--import", "rows.csv", "--dry-run")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"would store 1, skipped 0", result.stdout)
        self.assertEqual(sorted(os.listdir(self.node)), ["rows.csv"])

    def test_rows_follow_the_data_where_an_add_puts_its_line(self):
        new = line("NEW", "*   555-0001", "", "", "")
        cases = [
            ("a Ctrl-Z and bytes after it", b"OLD\r\n\x1aJUNK AFTER", b"OLD\r\n" + new + b"\r\n"),
            ("a last line without its line end", b"OLD", b"OLD\r\n" + new + b"\r\n"),
        ]
        for what, before, after in cases:
            with self.subTest(what):
                self.write("PHONE.LST", before)
                self.write("rows.csv", b"NEW,*555-0001,,,\n")
                result = self.run_door("--import", "rows.csv")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.read("PHONE.LST"), after)

    def test_a_full_disk_leaves_the_file_as_it_was(self):
        before = b"OLD\r\n\x1aJUNK AFTER"
        self.write("PHONE.LST", before)
        self.write("rows.csv", b"".join(b"BOARD %d,*555-%04d,,,\n" % (i, i) for i in range(100)))
        limit = len(before) + 500

        def small_disk():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        result = subprocess.run([self.program, "--import", "rows.csv"], cwd=self.node, preexec_fn=small_disk,
                                capture_output=True, timeout=60, env={"PATH": "/usr/bin:/bin"})
        self.assertEqual(result.returncode, 101, result.stderr)
        self.assertIn(b"Runtime error 101 at writing PHONE.LST.", result.stderr)
        self.assertEqual(self.read("PHONE.LST"), before)


if __name__ == "__main__":
    unittest.main()
