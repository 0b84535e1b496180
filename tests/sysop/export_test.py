"""phonedoor --export: each form read back by Python's own readers gives the entries of PHONE.LST."""
import csv
import html.parser
import io
import json
import socket
import subprocess
import unittest

from sysop_support import AWKWARD_LINES as LINES, SysopCase, directory

# The fields of LINES, as the export gives them.
ENTRIES = [
    {"name": "THE OUTER LIMITS", "phone": "555-2471", "local": "yes", "baud": "14400",
     "hours": "6PM-8AM DAILY", "system": "TANDNET"},
    {"name": "A, \"QUOTED\" <B>&", "phone": "617-555-0614", "local": "no", "baud": "2400",
     "hours": "", "system": ""},
    {"name": "=HYPERLINK(1)", "phone": "-55-555-1234", "local": "no", "baud": "@300",
     "hours": "+24 HRS", "system": "'=X"},
    {"name": "CAF\u00c9 \u2592", "phone": "555-0000", "local": "yes", "baud": "", "hours": "", "system": "MOSSGATE"},
]


class TableRows(html.parser.HTMLParser):
    """The rows of the page's table body, each a list of its cells' text."""

    def __init__(self):
        super().__init__()
        self.rows, self.title, self._cell, self._in_body, self._in_title = [], "", None, False, False

    def handle_starttag(self, tag, attrs):
        if tag == "tbody":
            self._in_body = True
        elif tag == "tr" and self._in_body:
            self.rows.append([])
        elif tag == "td" and self._in_body:
            self._cell = ""
        elif tag == "title":
            self._in_title = True
        elif tag in ("script", "img", "link", "iframe", "object"):
            raise AssertionError("the page needs nothing else, yet has a " + tag)

    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None:
            self.rows[-1].append(self._cell)
            self._cell = None
        elif tag == "tbody":
            self._in_body = False
        elif tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        if self._in_title:
            self.title += data


class ExportTest(SysopCase):
    def export(self, form, **kwargs):
        result = self.run_door("--export", form, **kwargs)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode("utf-8")

    def test_csv_and_json_give_the_entries_and_a_formula_keeps_its_quote(self):
        self.write("PHONE.LST", directory(*LINES))
        text = self.export("csv")
        self.assertTrue(text.startswith("name,phone,local,baud,hours,system\r\n"))
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        self.assertEqual(rows[0], ENTRIES[0])
        self.assertEqual(rows[1], ENTRIES[1])
        # What a spreadsheet would run comes out behind a '; a ' of the field's own is kept behind one.
        self.assertEqual(rows[2], {"name": "'=HYPERLINK(1)", "phone": "'-55-555-1234", "local": "no",
                                   "baud": "'@300", "hours": "'+24 HRS", "system": "''=X"})
        self.assertEqual(rows[3], ENTRIES[3])
        self.assertEqual(json.loads(self.export("json")), ENTRIES)

    def test_html_page_rows_are_the_entries_escaped(self):
        self.write("PHONE.LST", directory(*LINES))
        page = TableRows()
        page.feed(self.export("html", env={"SOURCE_DATE_EPOCH": "1700000000"}))
        self.assertEqual(page.rows, [list(entry.values()) for entry in ENTRIES])
        self.assertEqual(page.title, "Board telephone numbers: 4 entries, 2023-11-14")

    def test_hand_edited_line_shows_as_the_listing_shows_it(self):
        # A control byte as a dot, a short line's missing fields empty, a Ctrl-Z ends the data.
        self.write("PHONE.LST", b"ESC\x1b[2J NAME          *555-1\r\nSHORT\nLF ENDED\r\n\x1aAFTER  555-555-5555\r\n")
        rows = json.loads(self.export("json"))
        self.assertEqual([(r["name"], r["phone"], r["local"]) for r in rows],
                         [("ESC.[2J NAME", "555-1", "yes"), ("SHORT", "", "no"), ("LF ENDED", "", "no")])

    def test_missing_directory_exports_no_entry(self):
        self.assertEqual(self.export("csv"), "name,phone,local,baud,hours,system\r\n")
        self.assertEqual(json.loads(self.export("json")), [])

    def test_unknown_form_is_refused_with_the_usage(self):
        result = self.run_door("--export", "xml")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"Usage: phonedoor --export csv|json|html", result.stderr)
        self.assertEqual(result.stdout, b"")

    def test_no_sysop_command_sends_anything_to_a_caller(self):
        self.write("PHONE.LST", directory(*LINES))
        self.write("DOOR.SYS", b"COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n")
        self.write("rows.csv", b"NEW BOARD,*555-9999,,,\n")
        for command in (["--export", "html"], ["--import", "rows.csv"], ["--check", "--try-line"]):
            with self.subTest(command[0]):
                caller, line = socket.socketpair()
                with caller, line:
                    result = subprocess.run([self.program, *command], cwd=self.node, pass_fds=[line.fileno()],
                                            env={"PATH": "/usr/bin:/bin", "PHONEDOOR_COM1": "fd:%d" % line.fileno()},
                                            stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                    self.assertIn(result.returncode, (0, 1), result.stderr)
                    caller.setblocking(False)
                    with self.assertRaises(BlockingIOError):
                        caller.recv(1)

    def test_directory_switch_names_the_file_exported(self):
        self.write("shared/PHONE.LST", directory(LINES[0]))
        self.write("PHONE.LST", directory(LINES[1]))
        rows = json.loads(self.export_from("shared"))
        self.assertEqual(rows, [ENTRIES[0]])

    def export_from(self, folder):
        result = self.run_door("--directory", folder, "--export=json")
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.decode("utf-8")


if __name__ == "__main__":
    unittest.main()
