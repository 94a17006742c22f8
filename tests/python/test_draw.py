"""orrelin.draw: one's own triangles from a camera, the depth buffer, and its checks."""
import math

import numpy as np
import pytest

import orrelin

# One triangle at z = 0 facing the default camera (eye (0, 0, 5)): red at +x, green at -x,
# blue at the top.
VERTICES = np.array([[1, -1, 0], [-1, -1, 0], [0, 1, 0]], np.float32)
INDICES = np.array([[0, 1, 2]], np.int32)
COLORS = np.array([[1, 0, 0], [0, 1, 0], [0, 0, 1]], np.float32)
UV = np.array([[1, 1], [0, 1], [0.5, 0]], np.float32)
SIZE = (64, 48)


def test_the_right_hand_side_is_on_the_right():
    frame = orrelin.draw(VERTICES, INDICES, colors=COLORS, size=SIZE)
    assert frame.shape == (48, 64, 3) and frame.dtype == np.uint8
    low_right, low_left = frame[28, 36], frame[28, 27]
    assert low_right[0] > low_right[1] and low_left[1] > low_left[0]
    # +y is up: the blue corner is in the upper half.
    column = frame[:, 32, 2].astype(int)
    assert column[:24].max() > column[24:].max()


def test_the_depth_buffer_holds_one_over_w():
    frame, depth = orrelin.draw(VERTICES, INDICES, size=SIZE, depth=True)
    assert depth.dtype == np.float32 and depth.shape == (48, 64)
    assert depth[28, 32] == np.float32(0.2) and depth[0, 0] == 0
    assert frame[28, 32].tolist() == [255, 255, 255] and frame[0, 0].tolist() == [230, 230, 230]


def test_a_texture_from_an_array_and_a_plain_background():
    texture = np.zeros((2, 2, 3), np.uint8)
    texture[:, :] = [10, 200, 30]
    frame = orrelin.draw(VERTICES, INDICES, uv=UV, texture=texture, size=SIZE,
                         background=(1, 2, 3))
    assert frame[28, 32].tolist() == [10, 200, 30] and frame[0, 0].tolist() == [1, 2, 3]
    tinted = orrelin.draw(VERTICES, INDICES, uv=UV, texture=texture, colors=COLORS * 0 + 0.5,
                          mode=2 | 8, size=SIZE)
    assert tinted[28, 32].tolist() != [10, 200, 30]


def test_the_camera_places_the_view():
    near = orrelin.draw(VERTICES, INDICES, eye=(0, 0, 2), size=SIZE)
    behind = orrelin.draw(VERTICES, INDICES, eye=(0, 0, -5), size=SIZE)
    far = orrelin.draw(VERTICES, INDICES, eye=(0, 0, 5), far=4, size=SIZE)
    white = lambda f: int((f == 255).all(axis=2).sum())
    default = orrelin.draw(VERTICES, INDICES, size=SIZE)
    assert white(near) > white(default) > 0 and white(behind) == white(default)
    assert white(far) == 0
    assert white(orrelin.draw(VERTICES, INDICES, fov=45, size=SIZE)) > white(default)


def test_every_thread_count_draws_the_same_bits():
    grid = np.stack(np.meshgrid(np.linspace(-2, 2, 40), np.linspace(-2, 2, 40)), -1).reshape(-1, 2)
    vertices = np.concatenate([grid, np.sin(grid[:, :1] * 3)], 1).astype(np.float32)
    quads = np.array([[i, i + 1, i + 40] for i in range(40 * 39) if i % 40 != 39], np.int32)
    colors = np.abs(vertices) / 2
    frames = [orrelin.draw(vertices, quads, colors=colors, size=(200, 150), threads=t, depth=True)
              for t in (1, 2, 7)]
    for frame, depth in frames[1:]:
        assert np.array_equal(frame, frames[0][0]) and np.array_equal(depth, frames[0][1])


def test_no_triangles_leave_the_grey_ramp(models):
    frame = orrelin.draw(np.zeros((0, 3), np.float32), np.zeros((0, 3), np.int32), size=SIZE)
    assert np.array_equal(frame, orrelin.render_model(models / "crate.obj", size=SIZE, mode=0))


nan_vertices = VERTICES.copy()
nan_vertices[1, 2] = np.nan
inf_uv = UV.copy()
inf_uv[0, 0] = np.inf
nan_colors = COLORS.copy()
nan_colors[2, 1] = np.nan

# (keywords for draw, the exception): every bad array or camera raises, and draws nothing.
BAD = [
    (dict(vertices=VERTICES.astype(np.float64)), TypeError),
    (dict(vertices=VERTICES.tolist()), TypeError),
    (dict(vertices=VERTICES[:, :2].copy()), ValueError),
    (dict(vertices=VERTICES.reshape(-1)), ValueError),
    (dict(vertices=np.asfortranarray(VERTICES)), ValueError),
    (dict(vertices=np.zeros((3, 6), np.float32)[:, ::2]), ValueError),
    (dict(vertices=nan_vertices), ValueError),
    (dict(indices=INDICES.astype(np.int64)), TypeError),
    (dict(indices=np.array([[0, 1, 3]], np.int32)), ValueError),
    (dict(indices=np.array([[0, -1, 2]], np.int32)), ValueError),
    (dict(indices=np.array([0, 1, 2], np.int32)), ValueError),
    (dict(uv=UV[:2].copy()), ValueError),
    (dict(uv=inf_uv), ValueError),
    (dict(colors=nan_colors), ValueError),
    (dict(colors=COLORS.astype(np.float16)), TypeError),
    (dict(uv=UV, texture=np.zeros((2, 2, 3), np.float32)), TypeError),
    (dict(uv=UV, texture=np.zeros((2, 2, 4), np.uint8)), ValueError),
    (dict(uv=UV, texture=np.zeros((0, 2, 3), np.uint8)), ValueError),
    (dict(uv=UV, texture=np.zeros((8193, 1, 3), np.uint8)), ValueError),
    (dict(texture=np.zeros((2, 2, 3), np.uint8)), ValueError),
    (dict(mode="texture"), ValueError),
    (dict(eye=(0, 0, 0)), ValueError),
    (dict(up=(0, 0, 1)), ValueError),
    (dict(up=(0, 0, 0)), ValueError),
    (dict(eye=(0, 0, math.inf)), ValueError),
    (dict(fov=0), ValueError),
    (dict(fov=180), ValueError),
    (dict(fov=math.nan), ValueError),
    (dict(near=0), ValueError),
    (dict(near=5, far=5), ValueError),
    (dict(far=math.nan), ValueError),
    (dict(size=(0, 1)), ValueError),
    (dict(threads=100), ValueError),
    (dict(background=(0, 0, 256)), ValueError),
    (dict(background=(0, 0)), ValueError),
]


@pytest.mark.parametrize("keywords,error", BAD)
def test_bad_input_raises(keywords, error):
    arguments = {"vertices": VERTICES, "indices": INDICES, "size": SIZE, **keywords}
    with pytest.raises(error):
        orrelin.draw(arguments.pop("vertices"), arguments.pop("indices"), **arguments)
