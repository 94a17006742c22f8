#!/usr/bin/env python3
"""The demo's web page in a real browser: headless Chromium, driven through ChromeDriver.

The page is served from this process on loopback, each test loads it afresh, presses keys as a
person would and reads the canvas back. With no arrow held the angle and the distance stay at
their start values, so every frame of a draw mode is the same frame, and the canvas must equal
orrelin-frame's native frame of that mode to the bit. The page counts its presents; a test waits
for frames to pass rather than for time. The web screen's own tests, the contract every screen
backend keeps among them, run in a page of their own.

  page_test.py PAGE_DIR ORRELIN_FRAME OUT_DIR SCREEN_TEST_DIR

PAGE_DIR holds index.html, orrelin.js and orrelin.wasm (build/web/page); ORRELIN_FRAME is the
native orrelin-frame; OUT_DIR receives the reference frames, the canvas of a failed comparison
and a screenshot of the page; SCREEN_TEST_DIR holds the screen tests' page (build/web/screen-test).
ORRELIN_CHROMIUM and ORRELIN_CHROMEDRIVER name the programs when they are not chromium and
chromedriver on the PATH.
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
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR = ORRELIN_FRAME = OUT_DIR = SCREEN_TEST_DIR = None
WIDTH, HEIGHT = 960, 720
TITLE = "Orrelin v1.0"
STOPPED = "The demo has stopped."
MODES = ["wireframe", "texture", "color"]  # the order Space cycles them in, from the start

# The canvas as base64 of its R, G, B, A bytes, row 0 first.
READ_CANVAS = """
const canvas = document.getElementById('screen');
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let text = '';
for (let i = 0; i < data.length; i += 0x8000)
  text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
return btoa(text);
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def chromium_options():
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("ORRELIN_CHROMIUM") or shutil.which("chromium")
    for argument in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1000,1000",
                     "--user-data-dir=" + tempfile.mkdtemp(prefix="orrelin-chromium-")]:
        options.add_argument(argument)
    # Chromium refuses to start as root inside its sandbox; any other user keeps the sandbox.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return options


def native_frame(mode):
    """orrelin-frame's RGBA bytes for the demo's start view in the given draw mode."""
    raw = os.path.join(OUT_DIR, mode + ".raw")
    if not os.path.exists(raw):
        subprocess.run([ORRELIN_FRAME, "--mode", mode, "--angle", "1", "--distance", "3.5",
                        "--size", f"{WIDTH}x{HEIGHT}", "--out", os.path.join(OUT_DIR, mode + ".png"),
                        "--raw", raw], check=True)
    with open(raw, "rb") as f:
        words = f.read()
    rgba = bytearray(len(words))
    rgba[0::4] = words[2::4]
    rgba[1::4] = words[1::4]
    rgba[2::4] = words[0::4]
    rgba[3::4] = b"\xff" * (len(words) // 4)
    return bytes(rgba)


class BrowserTest(unittest.TestCase):
    """One browser for the class, and the folder its directory() names served on a free
    loopback port."""

    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=cls.directory())
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        driver = os.environ.get("ORRELIN_CHROMEDRIVER") or shutil.which("chromedriver")
        cls.driver = webdriver.Chrome(service=Service(driver), options=chromium_options())

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()

    def tearDown(self):
        # Every test's page must have logged no error (a failed load, an exception, a 404).
        errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [], "console errors")

    def wait_until(self, condition, failure, seconds=10):
        try:
            WebDriverWait(self.driver, seconds, poll_frequency=0.01).until(lambda _: condition())
        except TimeoutException:
            self.fail(failure)


class ScreenTest(BrowserTest):
    """The web screen's GoogleTest program (tests/screen/web_screen_test.cpp) in its page."""

    @staticmethod
    def directory():
        return SCREEN_TEST_DIR

    def status(self):
        """The program's exit status once it has ended, else None."""
        return self.driver.execute_script("return window.screenTestStatus;")

    def test_screen_keeps_the_contract(self):
        self.driver.get(self.url)
        self.wait_until(lambda: self.status() is not None, "the screen tests did not finish", 60)
        output = "\n".join(self.driver.execute_script("return window.screenTestOutput;"))
        self.assertEqual(self.status(), 0, "the screen tests failed:\n" + output)
        passed = [line for line in output.splitlines() if line.startswith("[  PASSED  ]")]
        self.assertTrue(passed, "the screen tests printed no result:\n" + output)
        print(f"\n  web screen: {passed[0]}", file=sys.stderr)


class PageTest(BrowserTest):
    @staticmethod
    def directory():
        return PAGE_DIR

    def setUp(self):
        self.driver.get(self.url)
        self.wait_until(lambda: self.presents() >= 2, "the page shows no frame")

    # What the page says.

    def presents(self):
        return self.driver.execute_script(
            "return window.Module && Module.orrelinScreen ? Module.orrelinScreen.presents : 0")

    def status(self):
        return self.driver.find_element(By.ID, "status").text

    def canvas(self):
        return base64.b64decode(self.driver.execute_script(READ_CANVAS))

    def wait_frames(self, count):
        """Returns once count more frames have been shown."""
        target = self.presents() + count
        self.wait_until(lambda: self.presents() >= target, f"{count} frames did not pass")

    # What a person does.

    def hold(self, key, frames=3):
        """Holds the key down while frames pass, then lets it go and lets frames pass again:
        the loop reads the key table once a frame, so a press that comes and goes between two
        reads is never seen."""
        ActionChains(self.driver).key_down(key).perform()
        self.wait_frames(frames)
        ActionChains(self.driver).key_up(key).perform()
        self.wait_frames(3)

    def assert_stops(self):
        self.wait_until(lambda: self.status() == STOPPED, "the page does not say it stopped")
        shown = self.presents()
        time.sleep(0.3)
        self.assertEqual(self.presents(), shown, "frames go on after the loop ended")
        self.assertFalse(self.driver.find_element(By.ID, "close").is_enabled())

    def assert_frame(self, mode):
        canvas, expected = self.canvas(), native_frame(mode)
        self.assertEqual(len(canvas), len(expected))
        if canvas != expected:
            differing = [i // 4 for i in range(0, len(canvas), 4) if canvas[i:i + 4] != expected[i:i + 4]]
            first = differing[0]
            with open(os.path.join(OUT_DIR, f"canvas-{mode}.rgba"), "wb") as f:
                f.write(canvas)
            self.fail(f"{mode}: {len(differing)} pixels differ from orrelin-frame, the first at "
                      f"({first % WIDTH}, {first // WIDTH}): canvas {canvas[first * 4:first * 4 + 4].hex()}, "
                      f"native {expected[first * 4:first * 4 + 4].hex()}")

    # The tests.

    def test_page_is_the_window(self):
        self.assertEqual(self.driver.title, TITLE)
        size = self.driver.execute_script(
            "const c = document.getElementById('screen');"
            "return [c.width, c.height, c.clientWidth, c.clientHeight];")
        self.assertEqual(size, [WIDTH, HEIGHT, WIDTH, HEIGHT], "canvas and CSS size")
        # The frame rate this page reaches here, for the README.
        start, began = self.presents(), time.monotonic()
        time.sleep(2)
        rate = (self.presents() - start) / (time.monotonic() - began)
        print(f"\n  the page shows {rate:.0f} frames a second here", file=sys.stderr)

    def test_frames_are_the_native_frames(self):
        self.assert_frame("wireframe")
        for presses in range(1, 4):
            self.hold(Keys.SPACE)
            self.assert_frame(MODES[presses % 3])
            if presses == 1:
                self.driver.save_screenshot(os.path.join(OUT_DIR, "page.png"))

    def test_held_arrows_change_the_picture_and_never_scroll(self):
        # A page taller than the window, so that a key the page let through would scroll it.
        self.driver.execute_script("document.body.style.minHeight = '5000px';")
        for key in [Keys.ARROW_LEFT, Keys.ARROW_RIGHT, Keys.ARROW_UP, Keys.ARROW_DOWN]:
            before = self.canvas()
            self.hold(key, frames=10)
            self.assertTrue(self.canvas() != before, f"holding {key!r} changed nothing")
        self.hold(Keys.SPACE)
        self.assertEqual(self.driver.execute_script("return window.scrollY"), 0, "the page scrolled")

    def test_a_key_held_when_focus_goes_is_released(self):
        ActionChains(self.driver).key_down(Keys.ARROW_LEFT).perform()
        self.wait_frames(3)
        self.driver.execute_script("window.dispatchEvent(new Event('blur'));")
        self.wait_frames(3)
        still = self.canvas()
        self.wait_frames(5)
        self.assertTrue(self.canvas() == still, "the cube still turns after the page lost focus")
        ActionChains(self.driver).key_up(Keys.ARROW_LEFT).perform()

    def test_escape_stops_the_loop(self):
        ActionChains(self.driver).key_down(Keys.ESCAPE).perform()
        self.assert_stops()
        ActionChains(self.driver).key_up(Keys.ESCAPE).perform()
        self.assert_frame("wireframe")  # the last frame stays on the canvas

    def test_close_control_stops_the_loop(self):
        self.driver.find_element(By.ID, "close").click()
        self.assert_stops()


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    PAGE_DIR, ORRELIN_FRAME, OUT_DIR, SCREEN_TEST_DIR = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(OUT_DIR, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
