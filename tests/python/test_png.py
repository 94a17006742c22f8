"""orrelin.read_png, orrelin.write_png and orrelin.compare: the files and the differences
orrelin-frame writes and reports."""
import numpy as np
import pytest

import orrelin


def picture(height=30, width=40, seed=1):
    return np.random.default_rng(seed).integers(0, 256, (height, width, 3), dtype=np.uint8)


def test_a_written_picture_reads_back(tmp_path):
    image = picture()
    orrelin.write_png(tmp_path / "p.PNG", image)
    back = orrelin.read_png(tmp_path / "p.PNG")
    assert back.dtype == np.uint8 and np.array_equal(back, image)


def test_the_tools_frame_reads_as_render_model_draws_it(models, tool, tmp_path):
    out = tmp_path / "crate.png"
    assert tool("--model", models / "crate.obj", "--size", "48x32", "--out", out)[0] == 0
    frame = orrelin.render_model(models / "crate.obj", size=(48, 32))
    orrelin.write_png(tmp_path / "again.png", frame)
    assert (tmp_path / "again.png").read_bytes() == out.read_bytes()


def test_files_that_cannot_be_used(tool, tmp_path):
    with pytest.raises(OSError) as missing:
        orrelin.read_png(tmp_path / "none.png")
    assert str(missing.value) == f"{tmp_path / 'none.png'}: no such file"
    (tmp_path / "text.png").write_text("not a picture")
    with pytest.raises(orrelin.Error) as bad:
        orrelin.read_png(tmp_path / "text.png")
    status, stderr = tool("--compare", tmp_path / "text.png")
    assert status == 2 and stderr == "orrelin-frame: " + str(bad.value) + "\n"
    with pytest.raises(OSError):
        orrelin.write_png(tmp_path / "no" / "such" / "folder.png", picture())
    with pytest.raises(ValueError):
        orrelin.write_png(tmp_path / "p.jpg", picture())


@pytest.mark.parametrize("image,error", [
    (picture().astype(np.int16), TypeError),
    (picture()[:, :, :2].copy(), ValueError),
    (picture()[:, ::2], ValueError),
    (np.zeros((0, 4, 3), np.uint8), ValueError),
    (picture().tolist(), TypeError),
])
def test_bad_pictures_are_not_written(tmp_path, image, error):
    with pytest.raises(error):
        orrelin.write_png(tmp_path / "p.png", image)
    assert not (tmp_path / "p.png").exists()


def test_equal_pictures_compare_equal():
    count, box, diff = orrelin.compare(picture(), picture())
    assert count == 0 and box is None
    assert diff.shape == (30, 40, 3) and not diff.any()


def test_the_difference_is_the_tools(models, tool, tmp_path):
    reference = orrelin.render_model(models / "crate.obj", size=(64, 48))
    reference[5, 7] = [0, 0, 0]
    reference[20, 30, 2] ^= 1
    orrelin.write_png(tmp_path / "ref.png", reference)
    status, stderr = tool("--model", models / "crate.obj", "--size", "64x48",
                          "--compare", tmp_path / "ref.png", "--diff", tmp_path / "diff.png")
    count, box, diff = orrelin.compare(orrelin.render_model(models / "crate.obj", size=(64, 48)),
                                       reference)
    assert status == 3 and (count, box) == (2, (7, 5, 30, 20))
    assert f"2 pixels differ from {tmp_path / 'ref.png'}, within x 7..30, y 5..20" in stderr
    # The tool's picture: the reference, the frame, and where they differ, side by side.
    shown = orrelin.read_png(tmp_path / "diff.png")
    assert shown.shape == (48, 3 * 64, 3) and np.array_equal(shown[:, :64], reference)
    assert np.array_equal(diff, shown[:, 128:])
    assert diff[5, 7].tolist() == [255, 255, 255] and diff[0, 0].tolist() == [0, 0, 0]


@pytest.mark.parametrize("a,b,error", [
    (picture(30, 40), picture(40, 30), ValueError),
    (picture(), picture().astype(np.float32), TypeError),
    (picture()[::-1], picture(), ValueError),
    (picture().reshape(30, 120), picture(), ValueError),
])
def test_pictures_that_do_not_compare(a, b, error):
    with pytest.raises(error):
        orrelin.compare(a, b)


# (--tolerance's text or None, compare's tolerance): the golden below against the crate's frame,
# one channel two levels off, another pixel a hundred, a third one level off in two channels.
SAME_TOLERANCE = [
    (None, None),
    ("0", 0),
    ("1", 1),
    ("2", 2),
    ("2,1", (2, 1)),
    ("0,3", (0, 3)),
    ("99,0", (99, 0)),
    ("100", 100),
    ("255,67108864", (255, 67108864)),
]


@pytest.mark.parametrize("text,tolerance", SAME_TOLERANCE)
def test_a_tolerance_is_the_tools(models, tool, tmp_path, text, tolerance):
    frame = orrelin.render_model(models / "crate.obj", size=(64, 48))
    golden = frame.copy()
    golden[4, 3, 2] ^= 2
    golden[30, 20, 0] = (int(golden[30, 20, 0]) + 100) % 256 if golden[30, 20, 0] < 156 else \
        golden[30, 20, 0] - 100
    golden[10, 40, :2] ^= 1
    orrelin.write_png(tmp_path / "golden.png", golden)
    status, stderr = tool("--model", models / "crate.obj", "--size", "64x48",
                          "--compare", tmp_path / "golden.png", "--diff", tmp_path / "diff.png",
                          *(["--tolerance", text] if text else []))
    result = orrelin.compare(frame, golden, tolerance=tolerance)
    count, box, diff = result
    assert (result.count, result.bbox, result.diff is diff) == (count, box, True)
    assert status == (0 if result.passes else 3), stderr
    if result.passes:
        assert not (tmp_path / "diff.png").exists()
    else:
        left, top, right, bottom = box
        noun = "pixel differs" if count == 1 else "pixels differ"
        assert f"{count} {noun} from {tmp_path / 'golden.png'}, within x {left}..{right}, " \
               f"y {top}..{bottom}" in stderr
        # The tool's picture's right third, grey where they differ within the levels.
        assert np.array_equal(diff, orrelin.read_png(tmp_path / "diff.png")[:, 128:])
    levels = tolerance[0] if isinstance(tolerance, tuple) else tolerance or 0
    assert diff[10, 40].tolist() == [128 if levels else 255] * 3


@pytest.mark.parametrize("tolerance", [-1, 256, True, 1.0, "1", (1,), (1, 2, 3), (1, -1),
                                       (1, 67108865), [1, 2], (256, 0), (1, None)])
def test_a_bad_tolerance_is_refused(tolerance):
    with pytest.raises(ValueError) as raised:
        orrelin.compare(picture(), picture(), tolerance=tolerance)
    assert str(raised.value).startswith(f"bad tolerance {tolerance!r}: expected LEVELS")


def rgba_picture(height=30, width=40, seed=2):
    return np.random.default_rng(seed).integers(0, 256, (height, width, 4), dtype=np.uint8)


def test_an_rgba_picture_writes_and_reads_back(tmp_path):
    image = rgba_picture()
    orrelin.write_png(tmp_path / "p.png", image)
    back = orrelin.read_png(tmp_path / "p.png")
    assert back.shape == (30, 40, 4) and np.array_equal(back, image)
    # A picture without alpha still reads as RGB, whatever wrote it.
    orrelin.write_png(tmp_path / "q.png", image[:, :, :3].copy())
    assert orrelin.read_png(tmp_path / "q.png").shape == (30, 40, 3)


def test_the_tools_transparent_frame_reads_as_render_model_draws_it(models, tool, tmp_path):
    out = tmp_path / "clear.png"
    assert tool("--model", models / "torus.glb", "--size", "48x32", "--background", "none",
                "--out", out)[0] == 0
    frame = orrelin.render_model(models / "torus.glb", size=(48, 32), background="none")
    assert np.array_equal(orrelin.read_png(out), frame)
    orrelin.write_png(tmp_path / "again.png", frame)
    assert (tmp_path / "again.png").read_bytes() == out.read_bytes()


# Alpha is a channel: alone it differs, within the levels it passes; a picture without alpha is
# opaque beside one with it.
def test_rgba_pictures_compare_on_four_channels():
    a = rgba_picture()
    b = a.copy()
    b[3, 5, 3] ^= 4
    assert orrelin.compare(a, b)[:2] == (1, (5, 3, 5, 3))
    assert orrelin.compare(a, b, tolerance=4).passes
    assert orrelin.compare(a, b, tolerance=(3, 1)).passes
    assert not orrelin.compare(a, b, tolerance=3).passes
    assert orrelin.compare(a, b).diff.shape == (30, 40, 3)
    opaque = a.copy()
    opaque[:, :, 3] = 255
    assert orrelin.compare(opaque, opaque[:, :, :3].copy()).passes
    opaque[0, 0, 3] = 254
    assert orrelin.compare(opaque[:, :, :3].copy(), opaque)[:2] == (1, (0, 0, 0, 0))


# A transparent golden that differs only in alpha: the tool and compare both see it.
@pytest.mark.parametrize("text,tolerance,count", [(None, None, 2), ("9", 9, 1), ("10", 10, 0)])
def test_a_transparent_golden_differing_in_alpha_is_the_tools(models, tool, tmp_path, text,
                                                              tolerance, count):
    frame = orrelin.render_model(models / "torus.glb", size=(48, 32), background="none")
    golden = frame.copy()
    golden[16, 24, 3] = 245 if golden[16, 24, 3] > 128 else golden[16, 24, 3] + 10
    golden[0, 0, 3] = 1
    orrelin.write_png(tmp_path / "golden.png", golden)
    status, stderr = tool("--model", models / "torus.glb", "--size", "48x32", "--background",
                          "none", "--compare", tmp_path / "golden.png", "--diff",
                          tmp_path / "diff.png", *(["--tolerance", text] if text else []))
    result = orrelin.compare(frame, golden, tolerance=tolerance)
    assert result.count == count and result.passes == (count == 0)
    assert status == (3 if count else 0), stderr
    if count:
        assert f"{count} pixel" in stderr
        shown = orrelin.read_png(tmp_path / "diff.png")
        assert shown.shape == (32, 3 * 48, 3) and np.array_equal(result.diff, shown[:, 96:])
        assert np.array_equal(shown[:, :48], golden[:, :, :3])
