"""The module from several Python threads at once: each call draws on a device of its own, with
the GIL let go while it draws, and gives the bits it gives alone."""
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import orrelin
from conftest import MODELS


BACKGROUNDS = ["ramp", "none", "203040"]


def test_calls_from_many_threads_give_the_bits_of_one(models, tmp_path):
    names = ["crate.obj", "tower.gltf", "torus.glb", "tiles.glb", "prism.obj", "banner.gltf"]
    vertices = np.array([[1, -1, 0], [-1, -1, 0], [0, 1, 0]], np.float32)
    indices = np.array([[0, 1, 2]], np.int32)

    def job(k):
        name = names[k % len(names)]
        frame = orrelin.render_model(models / name, size=(96, 72), yaw=0.1 * k, threads=1 + k % 3,
                                     antialias=1 + k % 2, background=BACKGROUNDS[k % 3])
        rgb = np.ascontiguousarray(frame[:, :, :3])
        drawn, depth = orrelin.draw(vertices, indices, eye=(0, 0, 3 + k), size=(40, 30),
                                    depth=True, threads=1 + k % 2)
        orrelin.write_png(tmp_path / f"{k}.png", rgb)
        return frame, drawn, depth, orrelin.compare(rgb, orrelin.read_png(tmp_path / f"{k}.png"))[0]

    jobs = range(24)
    alone = [job(k) for k in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(job, jobs))
    for (frame, drawn, depth, differ), again in zip(alone, together):
        assert differ == 0 and again[3] == 0
        assert np.array_equal(frame, again[0]) and np.array_equal(drawn, again[1])
        assert np.array_equal(depth, again[2])


def progress_during(call):
    """How many steps a second thread takes while call runs in this one. The switch interval is
    made so long that the interpreter never takes the GIL from a thread: the counter gets it only
    when the other lets it go, so a call that holds it all along sees no step at all."""
    steps = [0]
    done = threading.Event()

    def count():
        while not done.is_set():
            steps[0] += 1
            time.sleep(0)  # lets the GIL go, so that this thread never keeps the other waiting

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    counter = threading.Thread(target=count)
    try:
        counter.start()
        before = steps[0]
        call()
        return steps[0] - before
    finally:
        done.set()
        counter.join()
        sys.setswitchinterval(interval)


def test_the_counter_stops_while_the_gil_is_held():
    assert progress_during(lambda: sum(range(3_000_000))) == 0


TRIANGLE = np.array([[-1, -1, 0], [1, -1, 0], [0, 1, 0]], np.float32)


@pytest.mark.parametrize("call", [
    lambda side: orrelin.draw(TRIANGLE, np.array([[0, 1, 2]], np.int32), eye=(0, 0, 1.2),
                              size=(side, side), threads=1),
    lambda side: orrelin.render_model(MODELS / "torus.glb", size=(side, side), threads=1,
                                      antialias=2, background="none"),
], ids=["draw", "render_model"])
def test_the_gil_is_let_go_while_a_frame_draws(call):
    # A loaded machine may not run the counter during one frame: larger ones until it does.
    assert any(progress_during(lambda: call(side)) > 0 for side in (1024, 2048, 4096))
