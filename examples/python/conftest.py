"""Golden images for pytest: a test draws a frame with orrelin and hands it to the `golden`
fixture, which compares it with the PNG kept in golden/ beside the test, bit for bit.

    pytest                # compare; a frame that differs fails and leaves <name>.diff.png
    pytest --update       # record the goldens that are missing or differ
"""
import pathlib

import pytest

import orrelin


def pytest_addoption(parser):
    parser.addoption("--update", action="store_true",
                     help="record the golden PNGs that are missing or differ, instead of failing")


@pytest.fixture
def golden(request):
    """golden(name, frame): frame (uint8 (h, w, 3), or (h, w, 4) with alpha) must equal
    golden/<name>.png, alpha included."""
    here = pathlib.Path(request.path).parent
    update = request.config.getoption("--update")

    def check(name, frame):
        path = here / "golden" / f"{name}.png"
        diff_path = here / f"{name}.diff.png"
        if not path.exists():
            if not update:
                pytest.fail(f"{path} is missing: record it with pytest --update")
            path.parent.mkdir(exist_ok=True)
            orrelin.write_png(path, frame)
            return
        kept = orrelin.read_png(path)
        if kept.shape[:2] != frame.shape[:2]:
            count, box, diff, passes = frame.shape[0] * frame.shape[1], None, None, False
        else:
            result = orrelin.compare(frame, kept)
            count, box, diff, passes = result.count, result.bbox, result.diff, result.passes
        if passes:
            diff_path.unlink(missing_ok=True)  # what an earlier failure left
            return
        if update:
            orrelin.write_png(path, frame)
            diff_path.unlink(missing_ok=True)
            return
        if diff is not None:
            orrelin.write_png(diff_path, diff)
        h, w = kept.shape[:2]
        where = f"within {box} (left, top, right, bottom); see {diff_path}" if box else \
            f"the golden is {w}x{h}, the frame {frame.shape[1]}x{frame.shape[0]}"
        pytest.fail(f"{count} pixels differ from {path}, {where}", pytrace=False)

    return check
