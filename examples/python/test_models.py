"""A few of Orrelin's test models, each frame kept as a golden PNG. The frames are the same bits
on every processor, so one golden serves every machine and the comparison is exact."""
import os
import pathlib

import pytest

import orrelin

MODELS = pathlib.Path(os.environ.get("ORRELIN_MODELS",
                                     pathlib.Path(__file__).resolve().parents[2] / "tests" / "models"))

# (golden name, model file, render_model's keywords)
FRAMES = [
    ("crate", "crate.obj", {}),
    ("torus-smooth", "torus.glb", dict(antialias=2, fov=30)),
    ("tower-camera", "tower.gltf", dict(eye=(3, 2, 4), target=(0, 0.5, 0), fov=50)),
    ("tiles-wireframe", "tiles.glb", dict(mode="wireframe", background="203040")),
    # Transparent where nothing is drawn: an RGBA golden, its alpha compared too.
    ("torus-clear", "torus.glb", dict(background="none", camera="3,1,2:0,0.25,0:0,1,0")),
]


@pytest.mark.parametrize("name,model,view", FRAMES, ids=[f[0] for f in FRAMES])
def test_the_frame_is_its_golden(golden, name, model, view):
    golden(name, orrelin.render_model(MODELS / model, size=(160, 120), **view))
