"""orrelin.render_model: the bits and the messages of orrelin-frame --model, and its checks."""
import math
import pathlib
import warnings

import numpy as np
import pytest

import orrelin

# (model, the tool's options, render_model's keywords): the same frame both ways.
SAME_FRAME = [
    ("crate.obj", ["--yaw", "0.5", "--pitch", "0.35"], dict(yaw=0.5, pitch=0.35)),
    ("crate.obj", ["--mode", "wireframe"], dict(mode="wireframe")),
    ("tower.gltf", ["--mode", "5", "--zoom", "1.5"], dict(mode=5, zoom=1.5)),
    ("torus.glb", ["--yaw", "-2", "--threads", "3"], dict(yaw=-2.0, threads=3)),
    ("tiles.glb", ["--pitch", "1.2", "--mode", "color"], dict(pitch=1.2, mode="color")),
    ("prism.obj", ["--threads", "1"], dict(threads=1)),
    ("crate.obj", ["--fov", "65.5"], dict(fov=65.5)),
    ("torus.glb", ["--background", "1a2B3c"], dict(background="1a2B3c")),
    ("torus.glb", ["--background", "ramp", "--fov", "25"], dict(background="ramp", fov=25)),
    ("crate.obj", ["--antialias", "3", "--threads", "2"], dict(antialias=3, threads=2)),
    ("minify.gltf", ["--filter", "trilinear"], dict(filter="trilinear")),
    ("magnify.gltf", ["--filter", "bilinear", "--zoom", "3"], dict(filter="bilinear", zoom=3)),
    ("crate.obj", ["--filter", "nearest", "--antialias", "2"], dict(filter="nearest", antialias=2)),
    ("tower.gltf", ["--clip", "reject", "--zoom", "4"], dict(clip="reject", zoom=4)),
    ("tower.gltf", ["--fill", "reference"], dict(fill="reference")),
    ("tiles.glb", ["--fill", "portable", "--antialias", "4"], dict(fill="portable", antialias=4)),
]


@pytest.mark.parametrize("name,options,keywords", SAME_FRAME)
def test_the_frame_is_orrelin_frames(models, tool, tmp_path, name, options, keywords):
    out = tmp_path / "tool.png"
    status, stderr = tool("--model", models / name, "--size", "320x240", *options, "--out", out)
    assert status == 0, stderr
    frame = orrelin.render_model(models / name, size=(320, 240), **keywords)
    assert frame.dtype == np.uint8 and frame.shape == (240, 320, 3)
    assert np.array_equal(frame, orrelin.read_png(out))


# A transparent frame against the tool's raw words, 0xAARRGGBB little-endian: the alpha included.
@pytest.mark.parametrize("name,options,keywords", [
    ("crate.obj", [], {}),
    ("torus.glb", ["--antialias", "2", "--mode", "wireframe"], dict(antialias=2, mode="wireframe")),
    ("tower.gltf", ["--antialias", "4", "--fov", "70"], dict(antialias=4, fov=70)),
])
def test_a_transparent_frame_has_the_tools_alpha(models, tool, tmp_path, name, options, keywords):
    raw = tmp_path / "tool.raw"
    status, stderr = tool("--model", models / name, "--size", "160x120", "--background", "none",
                          *options, "--raw", raw, "--out", tmp_path / "tool.png")
    assert status == 0, stderr
    frame = orrelin.render_model(models / name, size=(160, 120), background="none", **keywords)
    assert frame.dtype == np.uint8 and frame.shape == (120, 160, 4)
    words = np.fromfile(raw, np.uint8).reshape(120, 160, 4)
    assert np.array_equal(frame, words[:, :, [2, 1, 0, 3]])
    alpha = frame[:, :, 3]
    assert alpha.min() == 0 and alpha.max() == 255
    assert not frame[alpha == 0].any()


def test_the_camera_takes_the_view_options(models):
    path = models / "crate.obj"
    plain = orrelin.render_model(path, size=(80, 60), eye=(0, 0, 4))
    assert np.array_equal(plain, orrelin.render_model(path, size=(80, 60), eye=(0, 0, 4),
                                                      background="ramp", filter=None))
    blue = orrelin.render_model(path, size=(80, 60), eye=(0, 0, 4), background="0000ff")
    assert blue[0, 0].tolist() == [0, 0, 255] and np.array_equal(blue[30, 40], plain[30, 40])
    clear = orrelin.render_model(path, size=(80, 60), eye=(0, 0, 4), background="none")
    assert clear.shape == (60, 80, 4) and clear[0, 0, 3] == 0 and clear[30, 40, 3] == 255
    smooth = orrelin.render_model(path, size=(80, 60), eye=(0, 0, 4), antialias=2)
    assert not np.array_equal(plain, smooth)


def test_root_keeps_the_files_inside(models, tool, tmp_path):
    orrelin.render_model(models / "crate.obj", size=(8, 6), root=models)
    status, stderr = tool("--model", models / "crate.obj", "--root", tmp_path, "--out",
                          tmp_path / "x.png")
    assert status == 2
    with pytest.raises(orrelin.Error) as raised:
        orrelin.render_model(models / "crate.obj", size=(8, 6), root=tmp_path)
    assert stderr == "orrelin-frame: " + str(raised.value) + "\n"


# The tool's message for a bad option's text is the keyword's, with the keyword for --option.
@pytest.mark.parametrize("option,value", [
    ("background", "red"),
    ("background", "12345g"),
    ("filter", "linear"),
    ("clip", "none"),
    ("fill", "fastest"),
])
def test_a_bad_option_has_the_tools_message(models, tool, tmp_path, option, value):
    status, stderr = tool("--model", models / "crate.obj", f"--{option}", value, "--out",
                          tmp_path / "x.png")
    assert status == 2
    with pytest.raises(ValueError) as raised:
        orrelin.render_model(models / "crate.obj", size=(8, 6), **{option: value})
    assert stderr.replace("--", "") == "orrelin-frame: " + str(raised.value) + "\n"


@pytest.mark.parametrize("option,text,value", [
    ("fov", "0", 0),
    ("fov", "179.5", 179.5),
    ("antialias", "5", 5),
    ("antialias", "0", 0),
])
def test_a_number_out_of_range_has_the_tools_reason(models, tool, tmp_path, option, text, value):
    status, stderr = tool("--model", models / "crate.obj", f"--{option}", text, "--out",
                          tmp_path / "x.png")
    assert status == 2
    with pytest.raises(ValueError) as raised:
        orrelin.render_model(models / "crate.obj", size=(8, 6), **{option: value})
    assert stderr.split(": ")[-1] == str(raised.value).split(": ")[-1] + "\n"


def test_the_default_frame_is_the_tools(models, tool, tmp_path):
    out = tmp_path / "tool.png"
    assert tool("--model", models / "crate.obj", "--out", out)[0] == 0
    frame = orrelin.render_model(str(models / "crate.obj"))
    assert frame.shape == (720, 960, 3)
    assert np.array_equal(frame, orrelin.read_png(out))


def test_row_zero_is_the_top(models):
    frame = orrelin.render_model(models / "crate.obj", size=(64, 48), mode=0)
    # mode 0 leaves the grey ramp: 230 on the top row down to 0 on the bottom one.
    assert frame[0, 0].tolist() == [230, 230, 230] and frame[47, 0].tolist() == [0, 0, 0]


def test_a_camera_sees_the_model_from_where_it_stands(models):
    path = models / "crate.obj"
    front = orrelin.render_model(path, size=(160, 120), eye=(0, 0, 4))
    # The defaults are --camera's: the origin, +y up and the framing view's lens of 40 degrees.
    assert np.array_equal(front, orrelin.render_model(path, size=(160, 120), eye=(0, 0, 4),
                                                      target=(0, 0, 0), up=(0, 1, 0),
                                                      fov=40))
    wide = orrelin.render_model(path, size=(160, 120), eye=(0, 0, 4), fov=140)
    above = orrelin.render_model(path, size=(160, 120), eye=(0, 4, 0.1))
    assert not np.array_equal(front, wide) and not np.array_equal(front, above)


# (model, --camera's text, the tool's other options, render_model's other keywords): the camera
# given as its text and as eye, target, up and fov draws the tool's frame.
SAME_CAMERA = [
    ("torus.glb", "3,1,2:0,0.25,0:0,1,0", [], {}),
    ("torus.glb", "3,1,2:0,0.25,0:0,1,0:75", ["--threads", "2"], dict(threads=2)),
    ("crate.obj", "0,0,4:0,0,0:0,1,0:90", ["--antialias", "2"], dict(antialias=2)),
    ("tower.gltf", "-4,3,5:0,1,0:0,1,0", ["--background", "0000ff", "--clip", "reject"],
     dict(background="0000ff", clip="reject")),
    ("minify.gltf", "0,0.5,3:0,0,0:0,1,0:30", ["--filter", "trilinear"], dict(filter="trilinear")),
    ("tiles.glb", "2,2,2:0,0,0:0,0,1", ["--mode", "wireframe"], dict(mode="wireframe")),
]


def camera_keywords(text):
    eye, target, up, *fov = text.split(":")
    point = lambda p: tuple(float(v) for v in p.split(","))
    keywords = dict(eye=point(eye), target=point(target), up=point(up))
    if fov:
        keywords["fov"] = float(fov[0])
    return keywords


@pytest.mark.parametrize("name,camera,options,keywords", SAME_CAMERA)
def test_a_camera_draws_the_tools_frame(models, tool, tmp_path, name, camera, options, keywords):
    out = tmp_path / "tool.png"
    status, stderr = tool("--model", models / name, "--size", "120x90", "--camera", camera,
                          *options, "--out", out)
    assert status == 0, stderr
    expected = orrelin.read_png(out)
    by_text = orrelin.render_model(models / name, size=(120, 90), camera=camera, **keywords)
    assert np.array_equal(by_text, expected)
    by_points = orrelin.render_model(models / name, size=(120, 90), **camera_keywords(camera),
                                     **keywords)
    assert np.array_equal(by_points, expected)


# A transparent frame from a camera clears as the framing view does: a blended pane over nothing
# leaves its cover in the alpha, as an antialiased edge leaves its share.
@pytest.mark.parametrize("name,camera,antialias,partial", [
    ("torus.glb", "3,1,2:0,0.25,0:0,1,0:60", 1, False),
    ("torus.glb", "3,1,2:0,0.25,0:0,1,0:60", 3, True),
    ("glass.obj", "0,1,9:0,0,0:0,1,0", 1, True),
])
def test_a_transparent_camera_frame_is_the_tools(models, tool, tmp_path, name, camera, antialias,
                                                 partial):
    out = tmp_path / "tool.png"
    status, stderr = tool("--model", models / name, "--size", "80x60", "--camera", camera,
                          "--background", "none", "--antialias", str(antialias), "--out", out)
    assert status == 0, stderr
    frame = orrelin.render_model(models / name, size=(80, 60), camera=camera,
                                 background="none", antialias=antialias)
    assert frame.shape == (60, 80, 4) and np.array_equal(frame, orrelin.read_png(out))
    alpha = frame[:, :, 3]
    assert alpha.min() == 0 and alpha.max() == 255
    assert (((alpha > 0) & (alpha < 255)).sum() > 100) == partial


# A camera the tool refuses: its line, the keyword for --option.
@pytest.mark.parametrize("camera,framing", [
    ("0,0,5:0,0,0", {}),
    ("0,0:0,0,0:0,1,0", {}),
    ("0,0,5,1:0,0,0:0,1,0", {}),
    ("0,0,x:0,0,0:0,1,0", {}),
    ("nan,0,5:0,0,0:0,1,0", {}),
    ("0,0,5:0,0,5:0,1,0", {}),
    ("0,0,5:0,0,0:0,0,1", {}),
    ("0,0,5:0,0,0:0,1,0:180", {}),
    ("0,0,5:0,0,0:0,1,0:0", {}),
    ("0,0,5:0,0,0:0,1,0:0,0,0:1", {}),
    (" 0,0,5:0,0,0:0,1,0", {}),
    ("0,0,5:0,0,0:0,1,0", dict(yaw=1)),
    ("0,0,5:0,0,0:0,1,0", dict(pitch=0.5)),
    ("0,0,5:0,0,0:0,1,0", dict(zoom=2)),
    ("0,0,5:0,0,0:0,1,0", dict(fov=30)),
])
def test_a_bad_camera_has_the_tools_message(models, tool, tmp_path, camera, framing):
    options = [part for key, value in framing.items() for part in (f"--{key}", str(value))]
    status, stderr = tool("--model", models / "crate.obj", "--camera", camera, *options,
                          "--out", tmp_path / "x.png")
    assert status == 2
    with pytest.raises(ValueError) as raised:
        orrelin.render_model(models / "crate.obj", size=(8, 6), camera=camera, **framing)
    assert stderr.replace("--", "") == "orrelin-frame: " + str(raised.value) + "\n"


@pytest.mark.parametrize("keywords,error", [
    (dict(camera="0,0,5:0,0,0:0,1,0", eye=(0, 0, 5)), ValueError),
    (dict(camera="0,0,5:0,0,0:0,1,0", target=(0, 0, 0)), ValueError),
    (dict(camera="0,0,5:0,0,0:0,1,0", up=(0, 1, 0)), ValueError),
    (dict(camera=(0, 0, 5)), TypeError),
    (dict(eye=(0, 0, 4), zoom=2), ValueError),
])
def test_a_camera_is_given_one_way(models, keywords, error):
    with pytest.raises(error):
        orrelin.render_model(models / "crate.obj", size=(8, 6), **keywords)


@pytest.mark.parametrize("contents", [None, b"", b"v 1 2\nf 1 2 3\n", b"\x00\x01junk"])
def test_a_model_that_cannot_be_used_raises_the_tools_message(tool, tmp_path, contents):
    path = tmp_path / "part.obj"
    if contents is not None:
        path.write_bytes(contents)
    status, stderr = tool("--model", path, "--out", tmp_path / "x.png")
    assert status == 2
    with pytest.raises(orrelin.Error) as raised:
        orrelin.render_model(path, size=(32, 24))
    assert stderr == "orrelin-frame: " + str(raised.value) + "\n"


def test_a_texture_that_cannot_be_read_is_a_warning(tool, tmp_path):
    (tmp_path / "part.mtl").write_text("newmtl skin\nmap_Kd missing.png\n")
    (tmp_path / "part.obj").write_text("mtllib part.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                       "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n")
    status, stderr = tool("--model", tmp_path / "part.obj", "--out", tmp_path / "x.png")
    assert status == 0
    with pytest.warns(UserWarning) as caught:
        orrelin.render_model(tmp_path / "part.obj", size=(32, 24))
    assert ["orrelin-frame: warning: " + str(w.message) for w in caught] == stderr.splitlines()


@pytest.mark.parametrize("keywords,error", [
    (dict(size=(0, 24)), ValueError),
    (dict(size=(32,)), ValueError),
    (dict(size="32x24"), ValueError),
    (dict(size=(32.0, 24)), ValueError),
    (dict(size=(8193, 8193)), ValueError),
    (dict(zoom=0), ValueError),
    (dict(zoom=math.inf), ValueError),
    (dict(zoom=math.nan), ValueError),
    (dict(mode="shaded"), ValueError),
    (dict(mode=16), ValueError),
    (dict(mode=-1), ValueError),
    (dict(threads=0), ValueError),
    (dict(threads=65), ValueError),
    (dict(yaw=1.0, eye=(0, 0, 4)), ValueError),
    (dict(target=(0, 0, 0)), ValueError),
    (dict(eye=(0, 0, 0)), ValueError),
    (dict(eye=(0, math.nan, 4)), ValueError),
    (dict(eye=(0, 4, 0)), ValueError),
    (dict(eye=(0, 0, 4), fov=0), ValueError),
    (dict(eye="abc"), ValueError),
    (dict(fov=0.5), ValueError),
    (dict(fov=180), ValueError),
    (dict(fov=math.nan), ValueError),
    (dict(fov="40"), ValueError),
    (dict(fov=True), ValueError),
    (dict(background="RED"), ValueError),
    (dict(background=(0, 0, 255)), TypeError),
    (dict(antialias=1.0), ValueError),
    (dict(antialias=True), ValueError),
    (dict(filter=1), TypeError),
    (dict(clip="cut "), ValueError),
    (dict(fill="avx512"), ValueError),
    (dict(root=3), TypeError),
    (dict(size=(4096, 4097), antialias=2), ValueError),
])
def test_bad_arguments_raise(models, keywords, error):
    with pytest.raises(error):
        orrelin.render_model(models / "crate.obj", **{"size": (32, 24), **keywords})


def test_a_path_must_be_text(models):
    with pytest.raises(TypeError):
        orrelin.render_model(42)
    orrelin.render_model(pathlib.PurePath(models / "crate.obj"), size=(8, 6))


def test_warnings_as_errors_raise(tmp_path):
    (tmp_path / "part.mtl").write_text("newmtl skin\nmap_Kd missing.png\n")
    (tmp_path / "part.obj").write_text("mtllib part.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                       "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning):
            orrelin.render_model(tmp_path / "part.obj", size=(32, 24))
