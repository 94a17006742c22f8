"""Runs the pytest example of examples/python as a user would, on a copy so that the tree stays
clean: its goldens pass; a golden changed on purpose fails and leaves its diff picture beside the
test; --update records it again and removes the picture; a missing golden fails until recorded.

    python3 example_run.py EXAMPLE_DIR MODELS_DIR
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import numpy as np

import orrelin


def pytest(folder, *args):
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider",
                          "--rootdir", str(folder), str(folder), *args],
                         capture_output=True, text=True, check=False,
                         env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"})
    return run.returncode, run.stdout + run.stderr


def expect(condition, what, output=""):
    if not condition:
        sys.exit(f"example_run: {what}\n{output}")


def main():
    example, models = pathlib.Path(sys.argv[1]), sys.argv[2]
    os.environ["ORRELIN_MODELS"] = models
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch) / "python"
        shutil.copytree(example, folder, ignore=shutil.ignore_patterns("*.diff.png", "__pycache__"))
        goldens = sorted((folder / "golden").glob("*.png"))
        expect(len(goldens) >= 3, f"too few goldens in {example / 'golden'}")
        kept = {g.name: g.read_bytes() for g in goldens}

        status, output = pytest(folder)
        expect(status == 0, "the goldens as checked in do not pass", output)

        # One golden changed in a small block: that test alone fails, with its picture.
        changed = goldens[0]
        image = orrelin.read_png(changed)
        image[10:14, 20:23] ^= 0x55
        orrelin.write_png(changed, image)
        status, output = pytest(folder)
        expect(status == 1 and "1 failed" in output, "a changed golden did not fail alone", output)
        expect("12 pixels differ" in output and "(20, 10, 22, 13)" in output,
               "the failure does not say how many pixels differ and where", output)
        diffs = sorted(p.name for p in folder.glob("*.diff.png"))
        expect(diffs == [changed.stem + ".diff.png"], f"diff pictures {diffs}", output)
        diff = orrelin.read_png(folder / diffs[0])
        expect(np.array_equal(np.argwhere(diff.any(axis=2))[[0, -1]], [[10, 20], [13, 22]]),
               "the diff picture does not show the changed block")

        status, output = pytest(folder, "--update")
        expect(status == 0, "--update did not pass", output)
        expect(changed.read_bytes() == kept[changed.name], "--update did not record the frame")
        expect(not list(folder.glob("*.diff.png")), "--update left a diff picture")

        # The transparent golden with its alpha alone changed: it fails too.
        clear = folder / "golden" / "torus-clear.png"
        image = orrelin.read_png(clear)
        expect(image.shape[2] == 4, "the transparent golden has no alpha")
        image[0, 0, 3] ^= 1
        orrelin.write_png(clear, image)
        status, output = pytest(folder)
        expect(status == 1 and "1 pixels differ" in output and "(0, 0, 0, 0)" in output,
               "a transparent golden differing in alpha did not fail", output)
        clear.write_bytes(kept[clear.name])

        goldens[1].unlink()
        status, output = pytest(folder)
        expect(status == 1 and "pytest --update" in output, "a missing golden did not fail", output)
        status, output = pytest(folder, "--update")
        expect(status == 0 and goldens[1].read_bytes() == kept[goldens[1].name],
               "--update did not record a missing golden", output)
    print("example_run: the pytest example passes, fails with its diff picture, and updates")


if __name__ == "__main__":
    main()
