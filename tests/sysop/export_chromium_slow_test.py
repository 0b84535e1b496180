"""The exported page in headless Chromium: at 360 pixels wide the rows it shows are the entries, one a
line in its text, and nothing scrolls sideways."""
import html
import html.parser
import json
import os
import subprocess
import unittest

from sysop_support import SysopCase, directory, line

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")

LINES = [
    line("THE OUTER LIMITS", "*   555-2471", "14400", "6PM-8AM DAILY", "TANDNET"),
    line("</TD></TABLE><B>X", "617-555-0614", "2400", "MON-FRI 6PM-8AM WEEKDAYS", "MOSSGATE"),
    line("&AMP; \"Q\" 'S'", "*   555-0000", "", "", ""),
    line("W" * 20, "212-555-1234", "WWWWW", "W" * 25, "W" * 8),
]

# The page at 360 pixels, in a frame of that width (a headless window is never narrower than 500),
# and what Chromium makes of it written into the harness, which --dump-dom then prints.
HARNESS = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="page" style="width:360px;height:640px;border:0" srcdoc="{page}"></iframe>
<pre id="result"></pre>
<script>
document.getElementById("page").onload = function () {{
  var d = this.contentDocument;
  var rows = Array.from(d.querySelectorAll("tbody tr"), function (r) {{
    return Array.from(r.cells, function (c) {{ return c.innerText; }});
  }});
  document.getElementById("result").textContent = JSON.stringify({{
    scroll: d.documentElement.scrollWidth, width: d.documentElement.clientWidth,
    rows: rows, text: d.body.innerText}});
}};
</script></body></html>"""


class Result(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.text, self._inside = "", False

    def handle_starttag(self, tag, attrs):
        self._inside = tag == "pre" and ("id", "result") in attrs

    def handle_endtag(self, tag):
        self._inside = False

    def handle_data(self, data):
        if self._inside:
            self.text += data


class ChromiumTest(SysopCase):
    def test_rows_shown_at_360_pixels_are_the_entries(self):
        self.write("PHONE.LST", directory(*LINES))
        page = self.run_door("--export", "html", env={"SOURCE_DATE_EPOCH": "0"}).stdout.decode("utf-8")
        self.write("harness.html", HARNESS.format(page=html.escape(page, quote=True)).encode("utf-8"))
        dumped = subprocess.run([os.path.join(SCRIPTS, "headless-chromium.sh"), "--virtual-time-budget=5000",
                                 "--dump-dom", "file://" + self.path("harness.html")],
                                capture_output=True, timeout=120)
        self.assertEqual(dumped.returncode, 0, dumped.stderr)
        result = Result()
        result.feed(dumped.stdout.decode("utf-8"))
        self.assertNotEqual(result.text, "", "Chromium wrote no result")
        shown = json.loads(result.text)
        exported = json.loads(self.run_door("--export", "json").stdout)
        self.assertEqual(shown["rows"], [list(entry.values()) for entry in exported])
        self.assertLessEqual(shown["scroll"], shown["width"])
        text_lines = shown["text"].split("\n")
        for entry in exported:
            self.assertIn("\t".join(entry.values()), text_lines)


if __name__ == "__main__":
    unittest.main()
