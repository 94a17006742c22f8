#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/ (layouts: see the
comment at the top of each target)."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
NAN, INF, DENORMAL, HUGE = float("nan"), float("inf"), 1e-40, 1e38

IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
# Camera at (3, 0, 0) looking at the origin with +z up; at (1.5, 0, 0), near enough for the near
# plane to cut the cube's faces.
LOOK_AT = [0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, -0.0, -0.0, 3, 1]
LOOK_AT_NEAR = [0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, -0.0, -0.0, 1.5, 1]
# Bits of a draw_triangle record's choice byte above the mode.
CUT = 8
CULL_BACK, CULL_FRONT, CULL_REFUSED = 16, 32, 48
MODULATE = 64
# Values of the wraps and filters (raster/device.h).
CLAMP, REPEAT, MIRROR = 0, 1, 2
NEAREST, BILINEAR, TRILINEAR = 0, 1, 5
CUBE = [(1, -1, 1), (-1, -1, 1), (-1, 1, 1), (1, 1, 1),
        (1, -1, -1), (-1, -1, -1), (-1, 1, -1), (1, 1, -1)]


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def vertex(x, y, z, w=1.0, u=0.0, v=0.0, r=1.0, g=0.5, b=0.25, rhw=1.0):
    return f32(x, y, z, w, u, v, r, g, b, rhw)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def sampler(wrap_u=CLAMP, wrap_v=CLAMP, magnify=NEAREST, minify=NEAREST):
    """The sampler byte of the draw_triangle and draw_mesh targets (fuzz::use_sampler)."""
    return wrap_u | wrap_v << 2 | magnify << 4 | minify << 5


def triangle_header(w, h, flags, clear, tw, th, extra, world=IDENTITY, view=LOOK_AT, sampling=0):
    return (struct.pack("<BBBBHHBB", w - 1, h - 1, flags, clear, tw - 1, th - 1, extra - 1,
                        sampling)
            + struct.pack("<II", 0x102030, 0xC0C0C0) + f32(*world) + f32(*view))


def draw_triangle_seeds():
    face = [(0, 1, 2), (2, 3, 0), (4, 5, 6), (0, 4, 5), (1, 5, 6), (2, 6, 7)]
    uvs = [(0, 0), (0, 1), (1, 1)]
    body = b""
    for i, (a, b, c) in enumerate(face):
        body += bytes([[1, 2, 4, 7, 3, 6][i]])
        for k, corner in enumerate((a, b, c)):
            body += vertex(*CUBE[corner], 1.0, *uvs[k])
    write("draw_triangle", "cube_every_mode", triangle_header(64, 48, 7, 1, 256, 256, 1) + body)
    # Every minification filter in turn, on a texture of seven levels, repeated across and
    # mirrored down, every other face modulated; 6 is a filter the device refuses, there with the
    # camera near enough for the near plane to cut the faces.
    for minify in range(7):
        sampled = b"".join(bytes([body[k * 121] | (MODULATE if k % 2 else 0)]) + body[k * 121 + 1:(k + 1) * 121]
                           for k in range(6))
        write("draw_triangle", "cube_minify_%d" % minify,
              triangle_header(64, 48, 7, 1, 64, 32, 1, IDENTITY, LOOK_AT_NEAR if minify == 6 else LOOK_AT,
                              sampler(REPEAT, MIRROR, BILINEAR, minify)) + sampled)
    write("draw_triangle", "cube_small_texture",
          triangle_header(7, 5, 7, 0, 3, 1, 16) + body[: 1 + 3 * 40])
    # Corners on the viewport's edges and corners: clip x = +-w, y = +-w.
    edge = bytes([7]) + vertex(-1, -1, 0.5, 1, 0, 0) + vertex(1, -1, 0.5, 1, 1, 0) + vertex(1, 1, 0.5, 1, 1, 1)
    edge += bytes([6]) + vertex(-1, -1, 0.0, 1, 0, 0) + vertex(1, 1, 1.0, 1, 1, 1) + vertex(-1, 1, 0.5, 1, 0, 1)
    write("draw_triangle", "viewport_edges",
          triangle_header(64, 64, 7, 1, 1024, 1024, 2, IDENTITY, IDENTITY) + edge)
    extremes = b""
    for value in (NAN, INF, -INF, DENORMAL, HUGE, -HUGE):
        extremes += bytes([7]) + vertex(value, 0, 0.5, 1) + vertex(0.5, value, 0.5, 1) + vertex(0.2, 0.3, value, value)
    write("draw_triangle", "extreme_values", triangle_header(32, 32, 7, 1, 16, 16, 1, IDENTITY, IDENTITY) + extremes)
    world = [HUGE, 0, 0, 0, 0, DENORMAL, 0, 0, 0, 0, NAN, 0, 0, 0, 0, INF]
    write("draw_triangle", "extreme_matrices", triangle_header(16, 16, 3, 1, 1, 1, 1, world) + body[:121])
    # The cube close up, cut at the near plane, under every culling choice and a refused one.
    near = b""
    choices = [CUT | 7, CUT | CULL_BACK | 3, CUT | CULL_FRONT | 6, CUT | CULL_REFUSED | 5,
               CULL_BACK | 7, CUT | 1]
    for i, (a, b, c) in enumerate(face):
        near += bytes([choices[i]])
        for k, corner in enumerate((a, b, c)):
            near += vertex(*CUBE[corner], 1.0, *uvs[k])
    write("draw_triangle", "cut_and_cull",
          triangle_header(48, 40, 7, 1, 64, 64, 1, IDENTITY, LOOK_AT_NEAR) + near)
    # Corners behind the eye, past the guard band, huge, tiny and not finite, cut.
    cut = b""
    for value in (NAN, INF, -INF, DENORMAL, HUGE, -HUGE, 1e20, -3.0):
        cut += bytes([CUT | 7]) + vertex(value, 0.5, -0.5, 1) + vertex(0.5, value, 0.5, value) + vertex(-0.3, 0.2, value, 2)
        cut += bytes([CUT | CULL_BACK | 3]) + vertex(-value, value, 0.5, 1) + vertex(0.9, -0.9, 2, 1) + vertex(0, 0, -1, -value)
    write("draw_triangle", "cut_extremes", triangle_header(32, 24, 7, 1, 16, 16, 1, IDENTITY, IDENTITY) + cut)


def mesh_header(w, h, flags, clear, choice, rows, tw, th, extra, world=IDENTITY, view=LOOK_AT,
                sampling=0):
    return (struct.pack("<BBBBBBHHBB", w - 1, h - 1, flags, clear, choice, rows, tw - 1, th - 1,
                        extra - 1, sampling)
            + struct.pack("<II", 0x102030, 0xC0C0C0) + f32(*world) + f32(*view))


def mesh_record(mode, vertices, triangles, spoiler=0):
    """A mesh record of the draw_mesh target: vertices as vertex() byte strings, triangles as
    index triples; an index outside 0..254 goes as 255 and a raw i32."""
    body = bytes([mode, len(vertices), len(triangles), spoiler]) + b"".join(vertices)
    for triangle in triangles:
        for index in triangle:
            body += bytes([index]) if 0 <= index < 255 else bytes([255]) + struct.pack("<i", index)
    return body


def draw_mesh_seeds():
    uvs = [(0, 0), (0, 1), (1, 1), (1, 0)]
    faces = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 4, 5, 1), (1, 5, 6, 2), (2, 6, 7, 3), (3, 7, 4, 0)]
    # The cube with a vertex per face corner (for the texture), and with its eight corners shared.
    cube = [vertex(*CUBE[c], 1.0, *uvs[k]) for f in faces for k, c in enumerate(f)]
    cube_triangles = [t for i in range(6) for t in ((4 * i, 4 * i + 1, 4 * i + 2),
                                                    (4 * i + 2, 4 * i + 3, 4 * i))]
    shared = [vertex(*c, 1.0, (c[0] + 1) / 2, (c[1] + 1) / 2) for c in CUBE]
    shared_triangles = [t for f in faces for t in ((f[0], f[1], f[2]), (f[2], f[3], f[0]))]
    octahedron = [vertex(*p) for p in ((1.2, 0, 0), (-1.2, 0, 0), (0, 1.2, 0), (0, -1.2, 0),
                                       (0, 0, 1.2), (0, 0, -1.2))]
    octahedron_triangles = [(a, b, c) for a in (0, 1) for b in (2, 3) for c in (4, 5)]
    write("draw_mesh", "cube_every_mode",
          mesh_header(64, 48, 7, 1, 0, 0, 256, 256, 1)
          + mesh_record(7, cube, cube_triangles) + mesh_record(2, shared, shared_triangles)
          + mesh_record(4, octahedron, octahedron_triangles) + mesh_record(1, cube, cube_triangles))
    # Trilinear filtering, clamped and repeated, over odd sides and a texture of seven levels;
    # modulated (mode 14) and not.
    write("draw_mesh", "cube_trilinear_modulated",
          mesh_header(64, 48, 7, 1, 0, 0, 64, 32, 1, sampling=sampler(CLAMP, REPEAT, BILINEAR, TRILINEAR))
          + mesh_record(14, cube, cube_triangles) + mesh_record(2, shared, shared_triangles)
          + mesh_record(15, cube, cube_triangles))
    write("draw_mesh", "pitched_trilinear",
          mesh_header(37, 29, 7, 0, 1, 8 | 5, 13, 7, 3, sampling=sampler(MIRROR, REPEAT, NEAREST, 4))
          + mesh_record(14, shared, shared_triangles) + mesh_record(10, cube, cube_triangles))
    # Rows padded and stored bottom up, under the second drawing choice where there is one.
    write("draw_mesh", "pitched_rows",
          mesh_header(37, 29, 7, 0, 1, 8 | 5, 7, 5, 3)
          + mesh_record(6, shared, shared_triangles) + mesh_record(3, octahedron, octahedron_triangles))
    # The camera inside the cube: every face crosses the near plane.
    near = [0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, -0.0, -0.0, 0.5, 1]
    write("draw_mesh", "near_plane",
          mesh_header(48, 48, 6, 1, 1, 0, 16, 16, 1, IDENTITY, near)
          + mesh_record(7, cube, cube_triangles) + mesh_record(4, shared, shared_triangles))
    # Bad indices in the last, the first and a middle triangle; degenerate triangles that are fine.
    bad = b""
    for k, index in enumerate((8, -1, 2 ** 31 - 1, -(2 ** 31))):
        triangles = list(shared_triangles)
        spot = [len(triangles) - 1, 0, 5, 7][k]
        triangles[spot] = (triangles[spot][0], index, triangles[spot][2])
        bad += mesh_record(7, shared, triangles)
    write("draw_mesh", "bad_indices", mesh_header(32, 32, 3, 1, 0, 2, 1, 1, 1) + bad)
    # Every spoiler (a record each, four to an input), and triangles of zero area, which draw
    # their lines.
    spoiled = [mesh_record(7, shared, shared_triangles, s) for s in (1, 2, 3, 4, 5)]
    write("draw_mesh", "refusals", mesh_header(24, 16, 3, 1, 0, 1, 1, 1, 1) + b"".join(spoiled[:4]))
    degenerate = [(0, 0, 0), (0, 0, 1), (0, 1, 1), (3, 3, 6), (0, 1, 2)]
    write("draw_mesh", "null_indices_and_degenerates",
          mesh_header(24, 16, 3, 1, 0, 1, 1, 1, 1) + spoiled[4] + mesh_record(1, shared, degenerate)
          + mesh_record(7, shared, degenerate))
    extremes = [vertex(NAN, 0, 0.5), vertex(0, INF, 0.5), vertex(HUGE, -HUGE, 0.5),
                vertex(0.2, 0.3, DENORMAL, DENORMAL), vertex(0, 0, 0.5, -1), vertex(0.5, 0.5, 0.5)]
    write("draw_mesh", "extreme_values",
          mesh_header(32, 32, 7, 1, 0, 0, 16, 16, 1, IDENTITY, IDENTITY)
          + mesh_record(7, extremes, [(0, 1, 5), (2, 5, 3), (4, 5, 0), (5, 3, 2), (3, 5, 5)]))
    # No vertices, no triangles, and a triangle without vertices.
    write("draw_mesh", "empty_meshes",
          mesh_header(8, 8, 0, 0, 0, 0, 1, 1, 1) + mesh_record(7, [], []) + mesh_record(7, shared, [])
          + mesh_record(7, [], [(0, 0, 0)]))


def trapezoid_seeds():
    def v(x, y, rhw=0.5):
        return vertex(x, y, 0.5, 2.0, 0.25, 0.75, 0.5, 0.25, 0.125, rhw)
    write("trapezoid", "general_case", struct.pack("<BB", 15, 15) + bytes([7]) + v(1.5, 0.8) + v(7.2, 3.6) + v(3.0, 6.4))
    write("trapezoid", "crossing_edges", struct.pack("<BB", 15, 15) + bytes([6]) + v(-3.2, 1.2) + v(20.6, 2.1) + v(4.4, 5.8))
    flats = bytes([4]) + v(1, 1) + v(5, 1) + v(3, 4) + bytes([2]) + v(3, 1) + v(5, 4) + v(1, 4)
    flats += bytes([4]) + v(0, 0) + v(2, 2) + v(4, 4) + bytes([4]) + v(2, 2) + v(2, 2) + v(6, 7)
    write("trapezoid", "flat_and_degenerate", struct.pack("<BB", 7, 7) + flats)
    raw = bytes([0x80 | 6]) + f32(-5, 70) + v(-100, -5) + v(-90, 70) + v(30, -5) + v(200, 70)
    raw += bytes([0x80 | 4]) + f32(NAN, INF) + v(NAN, 0) + v(0, 0) + v(INF, -INF) + v(1, DENORMAL)
    write("trapezoid", "raw_trapezoids", struct.pack("<BB", 63, 15) + raw)
    # The second byte also chooses the threaded device's thread count, 2 + (bits 4-6 mod 7), and
    # with bit 7 adds 48 rows.
    def size(w, h, threads):
        tall = 0x80 if h > 16 else 0
        return struct.pack("<BB", w - 1, (h - 1 - (48 if tall else 0)) | (threads - 2) << 4 | tall)
    tall = bytes([7]) + v(-2.5, -1.2) + v(60.3, 7.7) + v(12.1, 17.9)
    tall += bytes([0x80 | 0x08 | 4]) + f32(2.5, 13.5) + v(-4, 2.5) + v(9, 13.5) + v(30, 2.5) + v(70, 13.5)
    tall += bytes([0x80]) + f32(-1, 17) + v(5, -1) + v(5, 17) + v(40, -1) + v(41, 17)
    write("trapezoid", "threads_8_all_rows", size(64, 16, 8) + tall)
    odd = bytes([6]) + v(0.5, 0.2) + v(13.7, 2.6) + v(4.2, 4.9) + bytes([0x08 | 5]) + v(11, 0) + v(2, 5) + v(12, 5)
    write("trapezoid", "threads_3_five_rows", size(13, 5, 3) + odd)
    row = bytes([4]) + v(-1, -0.25) + v(9, 0.75) + v(3, 0.9) + bytes([2]) + v(0, 0.5) + v(8, 0.5) + v(4, 1.0)
    write("trapezoid", "threads_7_one_row", size(9, 1, 7) + row)
    tall = bytes([7]) + v(-3.5, -2.2) + v(50.3, 30.7) + v(9.1, 66.9) + bytes([0x08 | 4]) + v(60, 1) + v(2, 40) + v(33, 63.5)
    tall += bytes([0x80 | 2]) + f32(-1, 65) + v(3, -1) + v(1, 65) + v(50, -1) + v(63, 65)
    write("trapezoid", "threads_2_tall", size(64, 64, 2) + tall)
    write("trapezoid", "threads_5_tall", size(31, 57, 5) + tall)


def sample_seeds():
    uv = [(0, 0), (1, 1), (0.25, 0.5), (-0.3, 1.7), (0.5, 0.75), (NAN, 0.5), (INF, -INF),
          (HUGE, -HUGE), (DENORMAL, 1 - 2 ** -24), (3e9, -3e9)]
    pairs = b"".join(f32(u, v) for u, v in uv)
    for name, w, h in (("checker", 256, 256), ("single", 1, 1), ("largest", 1024, 1024),
                       ("refused", 0, 5), ("wide", 1024, 1)):
        write("sample", name, struct.pack("<HHB", w + 15, h + 15, 3) + pairs)


def segment(s):
    """A segment record of the line target: the reach byte, then the four coordinates."""
    far = any(abs(c) > 128 for c in s)
    return bytes([0 if far else 1]) + struct.pack("<iiii", *s)


def line_seeds():
    segments = [(0, 0, 5, 2), (5, 2, 0, 0), (0, 0, 2, 5), (0, 3, 4, 0), (0, 0, 3, 3),
                (2, 3, 2, 0), (0, 1, 3, 1), (4, 4, 4, 4)]
    write("line", "worked_examples", struct.pack("<BBI", 15, 15, 0x123456)
          + b"".join(map(segment, segments)))
    far = [(-(1 << 20), 10, 1 << 20, 12), (-5, 10, 5, 10), (30, -(1 << 20), 31, 1 << 20),
           (70, 70, 90, 95), (-128, -3, 128, 40)]
    write("line", "long_segments", struct.pack("<BBI", 63, 31, 0xFFFFFF)
          + b"".join(map(segment, far)))


MODELS = os.path.join(HERE, "..", "tests", "models")


def model_file(name):
    with open(os.path.join(MODELS, name), "rb") as f:
        return f.read()


def with_length(first, rest=b""):
    return struct.pack("<H", len(first)) + first + rest


def load_obj_seeds():
    write("load_obj", "crate", with_length(model_file("crate.obj"), model_file("crate.mtl")))
    write("load_obj", "prism", with_length(model_file("prism.obj"), model_file("prism.mtl")))
    # Every kind of corner, negative indices, a missing texture, usemtl of an unknown material.
    obj = (b"mtllib m.mtl\nv 0 0 0\nv 1 0 0 1\nv 0 1 0 0.5 0.2 0.9\nv 1 1 1\nvt 0 0\nvt 1\n"
           b"vt 0.5 1 0\nvn 0 0 1\nvn 0 0 0\nusemtl a\nf 1 2 3\nf 1/1 2/2 3/3\nf 1//1 2//2 3//1\n"
           b"usemtl b\nf -4/-3/-2 -3/-2/-1 -2/-1/-2 -1/-3/-1\nusemtl none\nf 1 2 4\n")
    mtl = (b"newmtl a\nKd 0.5 0.6 0.7\nmap_Kd -s 1 1 1 -clamp on tex.png\nnewmtl b\nKd 0.3\n"
           b"map_Kd missing\n")
    write("load_obj", "corners_and_materials", with_length(obj, mtl))
    write("load_obj", "crlf_and_bom", with_length(b"\xef\xbb\xbfv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n"
                                                  b"f 1 2 3\r\n# comment\r\n"))
    write("load_obj", "numbers", with_length(b"v 1e-45 -0.0 .5\nv 3.4028235e38 1E+2 -7.\n"
                                             b"v 0.000001 123456789012345678901234567890 1\n"
                                             b"f 1 2 3\n"))
    write("load_obj", "clamp_offset_scale", with_length(model_file("clamp.obj"),
                                                        model_file("clamp.mtl")))
    # Every map_Kd option, known and not, values missing, out of range and not finite, a name
    # with spaces.
    obj = (b"mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 2 0\nvt -1 3\n"
           b"usemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 3/3 2/2\nusemtl c\nf 2/2 1/1 3/3\n")
    mtl = (b"newmtl a\nmap_Kd -clamp on -o 0.5 0.5 0 -s 2 -3 1 -blendu off -blendv on -bm 1 "
           b"-boost 2 -cc off -mm 0 1 -t 1 1 1 -texres 64 -imfchan r my tex.png\n"
           b"newmtl b\nmap_Kd -clamp maybe -o -s 1e39 -fancy 1 on -mm 1 tex.png\n"
           b"newmtl c\nmap_Kd -s 3e38 3e38 -o -3e38 1 tex.png\n")
    write("load_obj", "map_options", with_length(obj, mtl))
    write("load_obj", "concave", with_length(model_file("concave.obj")))
    write("load_obj", "unnamed_materials", with_length(model_file("unnamed.obj"),
                                                       model_file("unnamed.mtl")))
    # Concave faces clipped, crossing themselves, pinched and collinear; opacities out of range.
    obj = (b"mtllib m.mtl\nv 1 2 0\nv 0 2 0\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 1 0\n"
           b"usemtl\nf 1 2 3 4 5 6\nf 1 3 2 4 6 5\nf 6 7 1 2 3 4 5\nf 3 4 5 1\nusemtl gone\n"
           b"f 6 5 4 3 2 1\n")
    mtl = b"newmtl\nd -halo 0.5\nnewmtl b\nTr 1e39\nd nan\n"
    write("load_obj", "concave_and_opacity", with_length(obj, mtl))
    write("load_obj", "glass", with_length(model_file("glass.obj"), model_file("glass.mtl")))


def load_gltf_seeds():
    banner = model_file("banner.gltf")
    write("load_gltf", "banner_data_uris", with_length(banner))
    write("load_gltf", "tower_nodes", with_length(model_file("tower.gltf"), model_file("tower.bin")))
    tri = f32(0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0) + struct.pack("<6H", 0, 1, 2, 1, 3, 2)
    uri = "data:application/octet-stream;base64," + __import__("base64").b64encode(tri).decode()
    doc = ('{"asset":{"version":"2.0"},"nodes":[{"mesh":0,"scale":[2,1,1],"children":[1]},'
           '{"mesh":0,"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,1,1]}],'
           '"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"mode":5},'
           '{"attributes":{"POSITION":0},"mode":6,"material":0}]}],'
           '"materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0.5,0.25,1],'
           '"baseColorTexture":{"index":0}}}],"textures":[{"source":0}],'
           '"images":[{"uri":"missing"}],'
           '"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"},'
           '{"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"}],'
           '"bufferViews":[{"buffer":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":12}],'
           '"buffers":[{"byteLength":60,"uri":"' + uri + '"}]}')
    write("load_gltf", "strip_fan_nodes", with_length(doc.encode()))
    external = doc.replace(uri, "data.bin")
    write("load_gltf", "external_buffer", with_length(external.encode(), tri))
    write("load_gltf", "samplers_and_wraps", with_length(model_file("wraps.gltf")))
    write("load_gltf", "texture_transform", with_length(model_file("transform.gltf")))
    write("load_gltf", "minified_samplers", with_length(model_file("minify.gltf")))
    write("load_gltf", "samplers_unknown_values", with_length(sampled_doc(uri).encode()))
    write("load_gltf", "faces_one_and_both", with_length(model_file("sides.gltf")))
    write("load_gltf", "unlit", with_length(model_file("unlit.gltf")))
    write("load_gltf", "emissive", with_length(model_file("emissive.gltf")))
    write("load_gltf", "light_spot", with_length(model_file("light_spot.gltf")))
    write("load_gltf", "quantized", with_length(model_file("quantized.gltf")))
    # Every material member and kind of light at once, values at their edges: alpha modes known
    # and not, cutoffs, emission, lights under a mirroring node, a spot of nearly equal cones.
    lit = doc.replace('"materials":[{', '"materials":[{"doubleSided":false,"alphaMode":"MASK",'
                      '"alphaCutoff":0,"emissiveFactor":[1,0,0.5],'
                      '"extensions":{"KHR_materials_unlit":{}},')
    lit = lit.replace('"nodes":[{', '"extensionsRequired":["KHR_lights_punctual",'
                      '"KHR_materials_unlit","KHR_mesh_quantization"],'
                      '"extensions":{"KHR_lights_punctual":{"lights":['
                      '{"type":"directional","intensity":3e38},'
                      '{"type":"point","color":[0,1,0],"range":1e-30},'
                      '{"type":"spot","spot":{"innerConeAngle":0.7853981,"outerConeAngle":0.7853982}}'
                      ']}},"nodes":[{"extensions":{"KHR_lights_punctual":{"light":2}},'
                      '"scale":[-1,1,1],', 1)
    lit = lit.replace('"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,1,1]',
                      '"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],'
                      '"extensions":{"KHR_lights_punctual":{"light":1}}')
    write("load_gltf", "materials_and_lights", with_length(lit.encode()))
    write("load_gltf", "gltf_one", with_length(b'{"asset":{"version":"1.0"},"meshes":{"m":{}}}'))
    write("load_gltf", "skin_arm", with_length(model_file("skin.gltf")))
    write("load_gltf", "skin_wheels", with_length(model_file("wheels.gltf")))
    write("load_gltf", "morph_targets", with_length(model_file("morph.gltf")))
    write("load_gltf", "skins_and_morphs", with_length(skinned_doc().encode(), skinned_bin()))

    write("load_gltf", "mask", with_length(model_file("mask.gltf")))
    write("load_gltf", "glass", with_length(model_file("glass_near_first.gltf")))
    write("load_gltf", "glow", with_length(model_file("glow.gltf")))
    # Alpha and emission at their edges: blended and masked primitives with four-component
    # colours, a cutoff past 1, an emissive texture of its own transform beside the base colour's
    # and one alone under another.
    colours = f32(*([1, 1, 1, 0.25] * 4))
    curi = "data:application/octet-stream;base64," + __import__("base64").b64encode(
        tri + colours).decode()
    edges = doc.replace(uri, curi).replace('"byteLength":60', '"byteLength":124')
    edges = edges.replace('{"attributes":{"POSITION":0},"indices":1,"mode":5}',
                          '{"attributes":{"POSITION":0,"COLOR_0":2,"TEXCOORD_0":3},"indices":1,'
                          '"mode":5,"material":1}')
    edges = edges.replace('"count":6,"type":"SCALAR"}',
                          '"count":6,"type":"SCALAR"},{"bufferView":2,"componentType":5126,'
                          '"count":4,"type":"VEC4"},{"bufferView":2,"componentType":5126,'
                          '"count":4,"type":"VEC2"}')
    edges = edges.replace('"byteOffset":48,"byteLength":12}',
                          '"byteOffset":48,"byteLength":12},{"buffer":0,"byteOffset":60,'
                          '"byteLength":64}')
    edges = edges.replace('"materials":[{',
                          '"materials":[{"alphaMode":"BLEND","emissiveFactor":[1,1,1],'
                          '"emissiveTexture":{"index":0,"extensions":{"KHR_texture_transform":'
                          '{"offset":[0.5,0]}}},')
    edges = edges.replace('"textures":[{"source":0}]',
                          '"textures":[{"source":0},{"source":1,"sampler":0}],'
                          '"samplers":[{"magFilter":9728,"wrapS":33648}]')
    edges = edges.replace('"images":[{"uri":"missing"}]',
                          '"images":[{"uri":"missing"},{"uri":"data:image/png;base64,' +
                          __import__("base64").b64encode(png(2, 1, 6, b"\0" + bytes(
                              [255, 0, 0, 0, 0, 255, 0, 128]))).decode() + '"}]')
    edges = edges.replace('}],"textures"',
                          '},{"alphaMode":"MASK","alphaCutoff":1e30,"emissiveFactor":[0,1,0],'
                          '"emissiveTexture":{"index":1,"texCoord":0}}],"textures"', 1)
    write("load_gltf", "alpha_and_emission_edges", with_length(edges.encode()))


def skinned_bin():
    """Positions of a triangle, JOINTS_0 in bytes and shorts, WEIGHTS_0 in floats and normalized
    bytes, two inverse bind matrices and a morph delta."""
    positions = f32(0, 0, 0, 1, 0, 0, 0, 1, 0)
    joints8 = bytes([0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0])
    joints16 = struct.pack("<12H", 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0)
    weights = f32(0.5, 0.5, 0, 0, 1, 0, 0, 0, 0.25, 0.25, 0.25, 0)
    weights8 = bytes([128, 127, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0])
    binds = f32(*IDENTITY) + f32(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1)
    delta = f32(0, 0, 1, 0, 0, 1, 0, 0, 1)
    return positions + joints8 + joints16 + weights + weights8 + binds + delta


def skinned_doc():
    """Two skins, one without inverse bind matrices, joints in every type, weights that do not sum
    to 1 and that are all 0, morph weights on the mesh and on a node, a target of weight 0 that
    is sparse, and an animation, which is not played."""
    views = [(0, 36), (36, 12), (48, 24), (72, 48), (120, 12), (132, 128), (260, 36)]
    view_json = ",".join('{"buffer":0,"byteOffset":%d,"byteLength":%d}' % v for v in views)
    accessors = [
        '{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}',
        '{"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"}',
        '{"bufferView":2,"componentType":5123,"count":3,"type":"VEC4"}',
        '{"bufferView":3,"componentType":5126,"count":3,"type":"VEC4"}',
        '{"bufferView":4,"componentType":5121,"count":3,"type":"VEC4","normalized":true}',
        '{"bufferView":5,"componentType":5126,"count":2,"type":"MAT4"}',
        '{"bufferView":6,"componentType":5126,"count":3,"type":"VEC3"}',
        '{"bufferView":6,"componentType":5126,"count":3,"type":"VEC3","sparse":{"count":1,'
        '"indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":6}}}',
        '{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"}',
    ]
    return ('{"asset":{"version":"2.0"},'
            '"nodes":[{"mesh":0,"skin":0,"translation":[9,9,9]},'
            '{"mesh":1,"skin":1,"weights":[2,0]},'
            '{"translation":[0,1,0],"children":[3]},{"rotation":[0,0,0.7071068,0.7071068]}],'
            '"skins":[{"joints":[2,3],"inverseBindMatrices":5,"skeleton":2},{"joints":[3,2]}],'
            '"meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":3},'
            '"targets":[{"POSITION":6},{"POSITION":7,"TANGENT":6}]}],"weights":[0.5,0]},'
            '{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":4},'
            '"targets":[{"POSITION":6},{"POSITION":7}]}]}],'
            '"animations":[{"channels":[{"sampler":0,"target":{"node":3,"path":"rotation"}}],'
            '"samplers":[{"input":8,"output":3}]}],'
            '"accessors":[' + ",".join(accessors) + '],"bufferViews":[' + view_json + '],'
            '"buffers":[{"byteLength":296,"uri":"skin.bin"}]}')


def sampled_doc(buffer_uri):
    """Two primitives, two textures of one image under samplers of unknown and known values, one
    transformed with texCoord 1, the other naming a set the primitive lacks."""
    return ('{"asset":{"version":"2.0"},"extensionsRequired":["KHR_texture_transform"],'
            '"nodes":[{"mesh":0}],"meshes":[{"primitives":['
            '{"attributes":{"POSITION":0,"TEXCOORD_0":1,"TEXCOORD_1":1},"material":0},'
            '{"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":1}]}],'
            '"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0,'
            '"extensions":{"KHR_texture_transform":{"offset":[0.5,-1e30],"rotation":-7.5,'
            '"scale":[1e30,-2],"texCoord":1}}}}},'
            '{"pbrMetallicRoughness":{"baseColorTexture":{"index":1,"texCoord":3}}}],'
            '"textures":[{"source":0,"sampler":0},{"source":0,"sampler":1}],'
            '"samplers":[{"magFilter":9987,"minFilter":-1,"wrapS":0,"wrapT":33648},'
            '{"magFilter":9728,"minFilter":9986,"wrapS":33071,"wrapT":10497}],'
            '"images":[{"uri":"t.png"}],'
            '"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"},'
            '{"bufferView":0,"componentType":5126,"count":4,"type":"VEC2"}],'
            '"bufferViews":[{"buffer":0,"byteLength":48}],'
            '"buffers":[{"byteLength":60,"uri":"' + buffer_uri + '"}]}')


def glb(json_text, bin_data):
    json_bytes = json_text.encode()
    json_bytes += b" " * (-len(json_bytes) % 4)
    bin_data += b"\0" * (-len(bin_data) % 4)
    total = 12 + 8 + len(json_bytes) + 8 + len(bin_data)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(json_bytes), 0x4E4F534A)
            + json_bytes + struct.pack("<II", len(bin_data), 0x004E4942) + bin_data)


def load_glb_seeds():
    write("load_glb", "tiles", model_file("tiles.glb"))
    tiles = model_file("tiles.glb")
    write("load_glb", "tiles_cut_short", tiles[:len(tiles) // 2])
    # The same document with its buffer in the BIN chunk.
    tri = f32(0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0) + struct.pack("<6H", 0, 1, 2, 1, 3, 2)
    doc = sampled_doc("").replace(',"uri":""', "")
    write("load_glb", "samplers_and_transform", glb(doc, tri))


def png(width, height, colour_type, rows):
    """A PNG of one IDAT chunk: rows is the filtered scanlines, each led by its filter byte."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def png_read_seeds():
    write("png_read", "rgb_4x3", png(4, 3, 2, b"".join(b"\0" + bytes(range(12 * y, 12 * y + 12))
                                                       for y in range(3))))
    write("png_read", "grey_alpha_2x2", png(2, 2, 4, b"\0\x10\x20\x30\x40\0\x50\x60\x70\x80"))
    write("png_read", "too_wide", png(9000, 1, 2, b"\0" + bytes(27000)))
    write("png_read", "crate_texture", model_file("crate.png"))
    # Alpha by each way a PNG carries it: RGBA, a palette with tRNS, an RGB colour key.
    write("png_read", "rgba_2x2", png(2, 2, 6, b"\0" + bytes(range(8)) + b"\0" + bytes(range(8, 16))))
    palette = png(3, 1, 3, b"\0\0\1\2")
    at = palette.index(b"IDAT") - 4
    chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                struct.pack(">I", zlib.crc32(kind + body)))
    write("png_read", "palette_trns", palette[:at] + chunk(b"PLTE", bytes(range(9))) +
          chunk(b"tRNS", b"\0\x80") + palette[at:])
    keyed = png(2, 1, 2, b"\0" + bytes(range(6)))
    at = keyed.index(b"IDAT") - 4
    write("png_read", "rgb_colour_key", keyed[:at] + chunk(b"tRNS", b"\0\0\0\1\0\2") + keyed[at:])


def texture_decode_seeds():
    """The PNG seeds again; the two JPEG seeds (baseline and progressive) are checked in as made."""
    for name in ("rgb_4x3", "grey_alpha_2x2", "too_wide", "crate_texture", "rgba_2x2",
                 "palette_trns", "rgb_colour_key"):
        with open(os.path.join(HERE, "corpus", "png_read", name), "rb") as f:
            write("texture_decode", name, f.read())


if __name__ == "__main__":
    draw_triangle_seeds()
    draw_mesh_seeds()
    trapezoid_seeds()
    sample_seeds()
    line_seeds()
    load_obj_seeds()
    load_gltf_seeds()
    load_glb_seeds()
    png_read_seeds()
    texture_decode_seeds()
