"""The module from several Python threads at once: each call draws on a device of its own, with
the GIL released, and gives the bits it gives alone."""
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import orrelin


def test_calls_from_many_threads_give_the_bits_of_one(models, tmp_path):
    names = ["crate.obj", "tower.gltf", "torus.glb", "tiles.glb", "prism.obj", "banner.gltf"]
    vertices = np.array([[1, -1, 0], [-1, -1, 0], [0, 1, 0]], np.float32)
    indices = np.array([[0, 1, 2]], np.int32)

    def job(k):
        name = names[k % len(names)]
        frame = orrelin.render_model(models / name, size=(96, 72), yaw=0.1 * k, threads=1 + k % 3)
        drawn, depth = orrelin.draw(vertices, indices, eye=(0, 0, 3 + k), size=(40, 30),
                                    depth=True, threads=1 + k % 2)
        orrelin.write_png(tmp_path / f"{k}.png", frame)
        return frame, drawn, depth, orrelin.compare(frame, orrelin.read_png(tmp_path / f"{k}.png"))[0]

    jobs = range(24)
    alone = [job(k) for k in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(job, jobs))
    for (frame, drawn, depth, differ), again in zip(alone, together):
        assert differ == 0 and again[3] == 0
        assert np.array_equal(frame, again[0]) and np.array_equal(drawn, again[1])
        assert np.array_equal(depth, again[2])
