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
