#!/usr/bin/env python3
"""orrelin-frame's --report page in a real browser: headless Chromium, driven through ChromeDriver,
the way tests/web/page_test.py drives it (its options and its loopback server are reused).

A --batch run of a changed model, an equal one and one whose golden's file name is markup writes
the page; the page must load without an error, hold no script and nothing from elsewhere, show
every picture, and its pictures must be the files: the golden's bytes, the frame --out wrote, and
a thumbnail no larger than its box.

  report_page_test.py ORRELIN_FRAME MODELS_DIR
"""

import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from page_test import QuietHandler, chromium_options  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

ORRELIN_FRAME = MODELS_DIR = None
HOSTILE = "<img src=x onerror=\"document.title='owned'\">&'.png"

# Every picture of the page, by class, with its state once loaded.
PICTURES = """
return Array.from(document.images).map(img => ({
  cls: img.className, src: img.getAttribute('src'), complete: img.complete,
  width: img.naturalWidth, height: img.naturalHeight,
  section: img.closest('section').getAttribute('data-line')}));
"""


class ReportPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="orrelin-report-")
        run = functools.partial(subprocess.run, check=True, cwd=cls.folder)
        shutil.copy(os.path.join(MODELS_DIR, "torus.glb"), cls.folder)
        run([ORRELIN_FRAME, "--model", "torus.glb", "--size", "64x48", "--out", "golden.png"])
        shutil.copy(os.path.join(cls.folder, "golden.png"), os.path.join(cls.folder, HOSTILE))
        with open(os.path.join(cls.folder, "list.txt"), "w") as f:
            f.write("--model torus.glb --size 64x48 --yaw 1 --compare golden.png "
                    "--out changed.png\n")
            f.write("--model torus.glb --size 64x48 --compare golden.png\n")
            quoted = '"' + HOSTILE.replace("\\", "\\\\").replace('"', '\\"') + '"'
            f.write("--model torus.glb --size 64x48 --yaw 2 --compare %s\n" % quoted)
        status = subprocess.run([ORRELIN_FRAME, "--batch", "list.txt", "--report", "report.html"],
                                cwd=cls.folder, stdout=subprocess.DEVNULL).returncode
        assert status == 3, status
        handler = functools.partial(QuietHandler, directory=cls.folder)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        driver = os.environ.get("ORRELIN_CHROMEDRIVER") or shutil.which("chromedriver")
        cls.driver = webdriver.Chrome(service=Service(driver), options=chromium_options())
        cls.driver.get(f"http://127.0.0.1:{cls.server.server_address[1]}/report.html")

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.folder)

    def file(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def pictures(self, line):
        return {p["cls"]: p for p in self.driver.execute_script(PICTURES) if p["section"] == line}

    def test_loads_without_errors_or_scripts(self):
        self.assertTrue(self.driver.title.startswith("orrelin-frame: "), self.driver.title)
        errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [], "console errors")
        self.assertEqual(self.driver.execute_script("return document.scripts.length"), 0)
        for picture in self.driver.execute_script(PICTURES):
            self.assertTrue(picture["src"].startswith("data:image/png;base64,"), picture["cls"])
            self.assertTrue(picture["complete"] and picture["width"] > 0, picture["cls"])

    def test_a_changed_model_shows_golden_frame_and_difference(self):
        pictures = self.pictures("1")
        self.assertEqual(sorted(pictures), ["difference", "frame", "golden"])
        data = {k: base64.b64decode(p["src"].split(",", 1)[1]) for k, p in pictures.items()}
        self.assertEqual(data["golden"], self.file("golden.png"))
        self.assertEqual(data["frame"], self.file("changed.png"))
        for picture in pictures.values():
            self.assertEqual((picture["width"], picture["height"]), (64, 48))

    def test_an_equal_model_shows_a_thumbnail(self):
        pictures = self.pictures("2")
        self.assertEqual(sorted(pictures), ["thumbnail"])
        self.assertLessEqual(pictures["thumbnail"]["width"], 160)

    def test_a_file_name_is_text_not_markup(self):
        self.assertNotEqual(self.driver.title, "owned")
        self.assertEqual(sorted(self.pictures("3")), ["difference", "frame", "golden"])
        self.assertEqual(len(self.driver.execute_script(PICTURES)), 7)
        text = self.driver.execute_script(
            "return document.querySelector('section[data-line=\"3\"]').textContent")
        self.assertIn(HOSTILE, text)


if __name__ == "__main__":
    ORRELIN_FRAME, MODELS_DIR = (os.path.abspath(a) for a in sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main(verbosity=2)
