// The benchmark scene drawn by an OpenGL ES 3 driver through EGL with no window: the grey ramp as
// a full-screen triangle after a depth-only clear, then the cube's twelve triangles (checker
// texture with nearest texels, or vertex colours) with a depth test, or its edges as lines; and
// the mesh frames at 1920 x 1080, the same ramp and then a sphere or the torus as indexed
// triangles from buffers made once, and the alpha frames (bench_scene.h): blended quads and
// alpha-tested leaf cards. Every frame ends with glFinish, so the time is the driver's
// whole work for that frame.
//
// Run it under Mesa's llvmpipe: LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe, with
// LP_NUM_THREADS=0 for one thread. --png-dir=DIR writes each mode's frame as a PNG and compares
// it with Orrelin's frame of the same state, and compares the mesh frames too without writing
// them; --min-agreement=P fails the run (exit 3) when a frame agrees on less than P percent of its
// pixels.

#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "math/mat4.h"
#include "model/model.h"
#include "model/model_view.h"
#include "scene/scene.h"
#include "scene/scene_mode.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

using namespace orrelin;

namespace {

// One corner as the GL side reads it: model-space position, the face's texture coordinate and the
// corner's colour.
struct GlVertex {
    float pos[4];
    float uv[2];
    float color[3];
};

GlVertex gl_vertex(int mesh_index, int corner) {
    const Vertex &m = cube_mesh[mesh_index];
    return {{m.pos.x, m.pos.y, m.pos.z, m.pos.w},
            {cube_face_uv[corner].u, cube_face_uv[corner].v},
            {m.color.r, m.color.g, m.color.b}};
}

GlVertex gl_vertex(const Vertex &v) {
    return {
        {v.pos.x, v.pos.y, v.pos.z, v.pos.w}, {v.uv.u, v.uv.v}, {v.color.r, v.color.g, v.color.b}};
}

// Orrelin's clip space keeps 0 <= z <= w and y up; GL wants -w <= z <= w.
const char *const vertex_source = R"(#version 300 es
uniform mat4 combined;
layout(location = 0) in vec4 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 color;
out vec2 v_uv;
out vec3 v_color;
void main() {
    vec4 c = combined * pos;
    gl_Position = vec4(c.x, c.y, 2.0 * c.z - c.w, c.w);
    // The texel that nearest-texel sampling of 256 texels picks for u * 255 + 0.5, truncated.
    v_uv = (uv * 255.0 + 0.5) / 256.0;
    v_color = color;
}
)";

// The sampled frames pass the coordinates as they are: both sides put texel i's centre at
// (i + 0.5) / size.
const char *const sampled_vertex_source = R"(#version 300 es
uniform mat4 combined;
layout(location = 0) in vec4 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 color;
out vec2 v_uv;
out vec3 v_color;
void main() {
    vec4 c = combined * pos;
    gl_Position = vec4(c.x, c.y, 2.0 * c.z - c.w, c.w);
    v_uv = uv;
    v_color = color;
}
)";

// The alpha frames: the vertex colour with its alpha, blended; or the leaf's texels, whose
// nearest-texel sampling of bench_leaf_side texels picks trunc(u * (side - 1) + 0.5), cut below
// alpha 0.5 (a byte of 128 or more is kept, as Orrelin's alpha test at 128 keeps it).
const char *const alpha_vertex_source = R"(#version 300 es
uniform mat4 combined;
uniform float side;
layout(location = 0) in vec4 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 c = combined * pos;
    gl_Position = vec4(c.x, c.y, 2.0 * c.z - c.w, c.w);
    v_uv = (uv * (side - 1.0) + 0.5) / side;
    v_color = color;
}
)";

const char *const blend_source = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
void main() { frag = v_color; }
)";

const char *const mask_source = R"(#version 300 es
precision highp float;
uniform sampler2D leaf;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
void main() {
    vec4 t = texture(leaf, v_uv);
    if (t.a < 0.5) discard;
    frag = t;
}
)";

const char *const texture_source = R"(#version 300 es
precision highp float;
uniform sampler2D checker;
in vec2 v_uv;
in vec3 v_color;
out vec4 frag;
void main() { frag = texture(checker, v_uv); }
)";

const char *const color_source = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec3 v_color;
out vec4 frag;
void main() { frag = vec4(v_color, 1.0); }
)";

const char *const line_source = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec3 v_color;
out vec4 frag;
void main() { frag = vec4(0.0, 0.0, 0.0, 1.0); }
)";

// The ramp: one triangle over the whole target, grey 0 at the bottom edge and 230 at the top.
const char *const ramp_vertex_source = R"(#version 300 es
layout(location = 0) in vec2 pos;
out float grey;
void main() {
    gl_Position = vec4(pos, 0.0, 1.0);
    grey = (pos.y + 1.0) * 0.5 * (230.0 / 255.0);
}
)";

const char *const ramp_fragment_source = R"(#version 300 es
precision highp float;
in float grey;
out vec4 frag;
void main() { frag = vec4(grey, grey, grey, 1.0); }
)";

struct Gl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint texture_program = 0, color_program = 0, line_program = 0, ramp_program = 0;
    GLint texture_combined = -1, color_combined = -1, line_combined = -1;
    GLuint cube_vao = 0, line_vao = 0, ramp_vao = 0;
    GLuint checker = 0;
    GLuint sampled_program = 0, sampled = 0;
    GLint sampled_combined = -1;
    GLuint blend_program = 0, mask_program = 0, leaf = 0;
    GLint blend_combined = -1, mask_combined = -1;
    GLuint fbo = 0, color_rb = 0, depth_rb = 0;
    int width = 0, height = 0;
    std::string renderer;
};

Gl gl;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "orrelin-peer: %s\n", what);
    std::exit(2);
}

GLuint compile(GLenum kind, const char *source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s\n", log);
        fail("a shader does not compile");
    }
    return s;
}

GLuint program(const char *vs, const char *fs) {
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) fail("a program does not link");
    return p;
}

GLuint vertex_array(const std::vector<GlVertex> &vertices) {
    GLuint vao, vbo;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GlVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(GlVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(GlVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(GlVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(GlVertex, color)));
    glBindVertexArray(0);
    return vao;
}

// The alpha frames' corners: the colour with its alpha.
struct GlAlphaVertex {
    float pos[4];
    float uv[2];
    float color[4];
};

// An indexed mesh in buffers of its own, bound to its vertex array.
struct GlMesh {
    GLuint vao = 0;
    GLsizei index_count = 0;
};

GlMesh mesh_array(const Vertex *vertices, size_t vertex_count, const std::vector<int> &indices) {
    std::vector<GlVertex> corners;
    corners.reserve(vertex_count);
    for (size_t i = 0; i < vertex_count; i++) corners.push_back(gl_vertex(vertices[i]));
    GlMesh mesh;
    mesh.vao = vertex_array(corners);
    mesh.index_count = static_cast<GLsizei>(indices.size());
    GLuint ibo;
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(int)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    if (glGetError() != GL_NO_ERROR) fail("cannot upload a mesh");
    return mesh;
}

// An alpha frame's mesh in buffers of its own, each corner's colour with its alpha.
GlMesh alpha_mesh_array(const support::Mesh &m) {
    std::vector<GlAlphaVertex> corners;
    corners.reserve(m.vertices.size());
    for (const Vertex &v : m.vertices)
        corners.push_back({{v.pos.x, v.pos.y, v.pos.z, v.pos.w},
                           {v.uv.u, v.uv.v},
                           {v.color.r, v.color.g, v.color.b, v.color.a}});
    GlMesh mesh;
    GLuint vbo, ibo;
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(GlAlphaVertex)),
                 corners.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(GlAlphaVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(GlAlphaVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(GlAlphaVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void *>(offsetof(GlAlphaVertex, color)));
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(int)),
                 m.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    mesh.index_count = static_cast<GLsizei>(m.indices.size());
    if (glGetError() != GL_NO_ERROR) fail("cannot upload an alpha mesh");
    return mesh;
}

void gl_open() {
    // Software rendering unless the caller chose otherwise.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);

    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) fail("eglGetPlatformDisplayEXT is missing");
    gl.display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (gl.display == EGL_NO_DISPLAY || !eglInitialize(gl.display, nullptr, nullptr))
        fail("no surfaceless EGL display");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) fail("no OpenGL ES API");
    const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (!eglChooseConfig(gl.display, config_attribs, &config, 1, &n) || n < 1)
        fail("no OpenGL ES 3 config");
    const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                      EGL_NONE};
    gl.context = eglCreateContext(gl.display, config, EGL_NO_CONTEXT, context_attribs);
    if (gl.context == EGL_NO_CONTEXT) fail("no OpenGL ES 3 context");
    if (!eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl.context))
        fail("cannot make the context current");
    gl.renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));

    gl.texture_program = program(vertex_source, texture_source);
    gl.color_program = program(vertex_source, color_source);
    gl.line_program = program(vertex_source, line_source);
    gl.ramp_program = program(ramp_vertex_source, ramp_fragment_source);
    gl.texture_combined = glGetUniformLocation(gl.texture_program, "combined");
    gl.sampled_program = program(sampled_vertex_source, texture_source);
    gl.sampled_combined = glGetUniformLocation(gl.sampled_program, "combined");
    gl.color_combined = glGetUniformLocation(gl.color_program, "combined");
    gl.line_combined = glGetUniformLocation(gl.line_program, "combined");
    gl.blend_program = program(alpha_vertex_source, blend_source);
    gl.blend_combined = glGetUniformLocation(gl.blend_program, "combined");
    gl.mask_program = program(alpha_vertex_source, mask_source);
    gl.mask_combined = glGetUniformLocation(gl.mask_program, "combined");
    glUseProgram(gl.mask_program);
    glUniform1f(glGetUniformLocation(gl.mask_program, "side"), float(bench_leaf_side));
    glUseProgram(gl.blend_program);
    glUniform1f(glGetUniformLocation(gl.blend_program, "side"), float(bench_leaf_side));

    // The twelve triangles and their 36 edges, in the order the cube scene draws them.
    std::vector<GlVertex> tris, lines;
    for (const auto &f : cube_faces) {
        GlVertex p[4] = {gl_vertex(f[0], 0), gl_vertex(f[1], 1), gl_vertex(f[2], 2),
                         gl_vertex(f[3], 3)};
        const int order[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (const auto &t : order) {
            for (int k : t) tris.push_back(p[k]);
            const GlVertex &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
            for (const GlVertex *e : {&a, &b, &a, &c, &c, &b}) lines.push_back(*e);
        }
    }
    gl.cube_vao = vertex_array(tris);
    gl.line_vao = vertex_array(lines);

    const float ramp[6] = {-1, -1, 3, -1, -1, 3};
    GLuint vbo;
    glGenVertexArrays(1, &gl.ramp_vao);
    glBindVertexArray(gl.ramp_vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof ramp, ramp, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    // The checker of the cube scene, its 0x00RRGGBB words as RGBA bytes.
    Device scratch{};
    device_init(&scratch, 1, 1, nullptr);
    scene_make_checker(&scratch);
    device_release(&scratch);
    std::vector<unsigned char> rgba(256 * 256 * 4);
    for (int i = 0; i < 256 * 256; i++) {
        uint32_t t = checker_texels[i];
        rgba[i * 4 + 0] = static_cast<unsigned char>(t >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(t >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(t);
        rgba[i * 4 + 3] = 255;
    }
    glGenTextures(1, &gl.checker);
    glBindTexture(GL_TEXTURE_2D, gl.checker);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The sampled frames' texture, its chain made by the driver, repeated both ways.
    const std::vector<uint32_t> &sampled = bench_sampled_texels();
    std::vector<unsigned char> sampled_rgba(sampled.size() * 4);
    for (size_t i = 0; i < sampled.size(); i++) {
        sampled_rgba[i * 4 + 0] = static_cast<unsigned char>(sampled[i] >> 16);
        sampled_rgba[i * 4 + 1] = static_cast<unsigned char>(sampled[i] >> 8);
        sampled_rgba[i * 4 + 2] = static_cast<unsigned char>(sampled[i]);
        sampled_rgba[i * 4 + 3] = 255;
    }
    glGenTextures(1, &gl.sampled);
    glBindTexture(GL_TEXTURE_2D, gl.sampled);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bench_sampled_side, bench_sampled_side, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, sampled_rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // The leaf of the mask frame, its 0xAARRGGBB words as RGBA bytes, nearest texels.
    const std::vector<uint32_t> &leaf = bench_leaf_texels();
    std::vector<unsigned char> leaf_rgba(leaf.size() * 4);
    for (size_t i = 0; i < leaf.size(); i++) {
        leaf_rgba[i * 4 + 0] = static_cast<unsigned char>(leaf[i] >> 16);
        leaf_rgba[i * 4 + 1] = static_cast<unsigned char>(leaf[i] >> 8);
        leaf_rgba[i * 4 + 2] = static_cast<unsigned char>(leaf[i]);
        leaf_rgba[i * 4 + 3] = static_cast<unsigned char>(leaf[i] >> 24);
    }
    glGenTextures(1, &gl.leaf);
    glBindTexture(GL_TEXTURE_2D, gl.leaf);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bench_leaf_side, bench_leaf_side, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, leaf_rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, gl.checker);

    glGenFramebuffers(1, &gl.fbo);
    glGenRenderbuffers(1, &gl.color_rb);
    glGenRenderbuffers(1, &gl.depth_rb);
    glDepthFunc(GL_LEQUAL); // Orrelin's test passes on equal depth too
    if (glGetError() != GL_NO_ERROR) fail("GL set-up failed");
}

// A colour and a 32-bit float depth target of the given size, like Orrelin's two buffers.
void gl_target(int width, int height) {
    if (width == gl.width && height == gl.height) return;
    glBindRenderbuffer(GL_RENDERBUFFER, gl.color_rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, gl.depth_rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.color_rb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.depth_rb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        fail("incomplete framebuffer");
    glViewport(0, 0, width, height);
    gl.width = width;
    gl.height = height;
}

// The demo's camera at (bench_distance, 0, 0) on a target of the given size, the world turned as
// the cube is at bench_angle, or the identity.
Mat4 camera(int width, int height, bool turned) {
    Transform ts;
    transform_init(&ts, width, height);
    Vec4 eye = {bench_distance, 0, 0, 1}, at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
    mat4_look_at(&ts.view, &eye, &at, &up);
    if (turned) mat4_rotation(&ts.world, -1.0f, -0.5f, 1.0f, bench_angle);
    transform_update(&ts);
    return ts.combined;
}

// The start of every frame: the depth cleared and the grey ramp drawn over the whole target.
void gl_ramp(int width, int height) {
    gl_target(width, height);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(gl.ramp_program);
    glBindVertexArray(gl.ramp_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// One frame of the same state as scene_render_frame: ramp, camera, cube; finished before it
// returns.
void gl_frame(int mode, int width, int height) {
    const Mat4 combined = camera(width, height, true);
    gl_ramp(width, height);

    if (mode & (MODE_TEXTURE | MODE_COLOR)) {
        const bool texture = mode & MODE_TEXTURE;
        glEnable(GL_DEPTH_TEST);
        glUseProgram(texture ? gl.texture_program : gl.color_program);
        glUniformMatrix4fv(texture ? gl.texture_combined : gl.color_combined, 1, GL_FALSE,
                           &combined.m[0][0]);
        glBindVertexArray(gl.cube_vao);
        glDrawArrays(GL_TRIANGLES, 0, 36);
    }
    if (mode & MODE_WIREFRAME) {
        glDisable(GL_DEPTH_TEST);
        glUseProgram(gl.line_program);
        glUniformMatrix4fv(gl.line_combined, 1, GL_FALSE, &combined.m[0][0]);
        glBindVertexArray(gl.line_vao);
        glDrawArrays(GL_LINES, 0, 72);
    }
    glFinish();
}

// One mesh frame at mesh_width x mesh_height: ramp, then the mesh seen through combined, textured
// or in its vertex colours; finished before it returns.
void gl_mesh_frame(const GlMesh &mesh, const Mat4 &combined, int mode) {
    gl_ramp(mesh_width, mesh_height);
    const bool texture = mode & MODE_TEXTURE;
    glEnable(GL_DEPTH_TEST);
    glUseProgram(texture ? gl.texture_program : gl.color_program);
    glUniformMatrix4fv(texture ? gl.texture_combined : gl.color_combined, 1, GL_FALSE,
                       &combined.m[0][0]);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr);
    glFinish();
}

// One sampled sphere frame: the mesh frame's ramp and sphere, textured through the sampled
// texture with GL_LINEAR or GL_LINEAR_MIPMAP_LINEAR minification; finished before it returns.
void gl_sampled_frame(const GlMesh &mesh, const Mat4 &combined, int sampler) {
    gl_ramp(mesh_width, mesh_height);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(gl.sampled_program);
    glUniformMatrix4fv(gl.sampled_combined, 1, GL_FALSE, &combined.m[0][0]);
    glBindTexture(GL_TEXTURE_2D, gl.sampled);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    sampler == SAMPLER_TRILINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, gl.checker);
    glFinish();
}

// The alpha frames' meshes in GL buffers and the view-space projection they are seen through,
// uploaded on first use.
struct GlAlpha {
    GlMesh mesh[2];
    Mat4 combined;
};

GlAlpha &gl_alpha() {
    static GlAlpha alpha = [] {
        GlAlpha a;
        for (int scene : {ALPHA_BLEND, ALPHA_MASK})
            a.mesh[scene] = alpha_mesh_array(bench_alpha_mesh(scene));
        Transform ts;
        transform_init(&ts, mesh_width, mesh_height);
        mat4_identity(&ts.world);
        mat4_identity(&ts.view);
        transform_update(&ts);
        a.combined = ts.combined;
        return a;
    }();
    return alpha;
}

// One alpha frame: the ramp, then the quads blended source-over (depth tested, not written) or
// the leaf cards with their discards (depth tested and written); finished before it returns.
void gl_alpha_frame(int scene) {
    const GlAlpha &a = gl_alpha();
    gl_ramp(mesh_width, mesh_height);
    glEnable(GL_DEPTH_TEST);
    if (scene == ALPHA_BLEND) {
        glUseProgram(gl.blend_program);
        glUniformMatrix4fv(gl.blend_combined, 1, GL_FALSE, &a.combined.m[0][0]);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glUseProgram(gl.mask_program);
        glUniformMatrix4fv(gl.mask_combined, 1, GL_FALSE, &a.combined.m[0][0]);
        glBindTexture(GL_TEXTURE_2D, gl.leaf);
    }
    glBindVertexArray(a.mesh[scene].vao);
    glDrawElements(GL_TRIANGLES, a.mesh[scene].index_count, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, gl.checker);
    glFinish();
}

// A mesh in GL buffers, the matrix it is seen through, and the modes it has been drawn in.
struct GlScene {
    GlMesh mesh;
    Mat4 combined;
    int drawn_modes = 0;
};

// The timed mesh frames. The first frame of a scene in a mode is drawn once more before them, to
// warm the driver; the buffers are kept, so later repetitions go straight to the timing.
void gl_mesh_frames(benchmark::State &state, GlScene *scene, int mode) {
    if (!(scene->drawn_modes & mode)) gl_mesh_frame(scene->mesh, scene->combined, mode);
    scene->drawn_modes |= mode;
    for (auto _ : state) gl_mesh_frame(scene->mesh, scene->combined, mode);
}

// The sphere of bench_sphere in front of the demo's camera, uploaded on first use.
GlScene &gl_sphere(int triangles) {
    static GlScene spheres[std::size(bench_sphere_triangles)];
    size_t k = 0;
    while (k + 1 < std::size(bench_sphere_triangles) && bench_sphere_triangles[k] != triangles) k++;
    if (spheres[k].mesh.vao == 0) {
        const support::Mesh &sphere = bench_sphere(triangles);
        spheres[k].mesh =
            mesh_array(sphere.vertices.data(), sphere.vertices.size(), sphere.indices);
        spheres[k].combined = camera(mesh_width, mesh_height, false);
    }
    return spheres[k];
}

// The torus as orrelin-frame --model frames it at mesh size, and in GL buffers its vertices lit
// for that view once (Orrelin lights them every frame, some microseconds); loaded and uploaded on
// first use.
struct Torus {
    Model model;
    ModelView view = {bench_model_yaw, bench_model_pitch, 1.0f, MODEL_FILTER_FILE, bench_model_fov};
    GlScene gl;
};

Torus &torus() {
    static Torus torus = [] {
        Torus t;
        std::string error;
        if (!model_load(&t.model, bench_torus_path, &error)) fail(error.c_str());
        if (t.model.parts.size() != 1) fail("the torus is not one mesh");
        Device device{};
        device_init(&device, mesh_width, mesh_height, nullptr);
        Mat4 turn;
        model_place(&device, &t.model, &t.view, &turn);
        std::vector<Vertex> lit(t.model.vertices.size());
        model_light(&t.model, &turn, lit.data());
        t.gl.mesh = mesh_array(lit.data(), lit.size(), t.model.indices);
        t.gl.combined = device.transform.combined;
        device_release(&device);
        return t;
    }();
    return torus;
}

// Reads the GL frame of width x height into rgb (top row first) and returns the share, in percent,
// of its pixels that agree with the device's frame of the same size: no channel differs by more
// than 2 (rounding of colours and edges differs).
double read_and_compare(const Device *device, int width, int height,
                        std::vector<unsigned char> *rgb) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    rgb->resize(static_cast<size_t>(width) * height * 3);
    long agree = 0;
    for (int y = 0; y < height; y++) {
        const unsigned char *src = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        for (int x = 0; x < width; x++) {
            unsigned char *dst = &(*rgb)[(static_cast<size_t>(y) * width + x) * 3];
            std::memcpy(dst, src + x * 4, 3);
            uint32_t o = device->frame_rows[y][x];
            int dr = std::abs(dst[0] - static_cast<int>((o >> 16) & 255));
            int dg = std::abs(dst[1] - static_cast<int>((o >> 8) & 255));
            int db = std::abs(dst[2] - static_cast<int>(o & 255));
            if (dr <= 2 && dg <= 2 && db <= 2) agree++;
        }
    }
    return 100.0 * static_cast<double>(agree) / (static_cast<double>(width) * height);
}

// Writes each mode's frame and says how much of it agrees with Orrelin's frame of the same state:
// a pixel agrees when no channel differs by more than 2 (rounding of colours and edges differs).
// Returns the smallest share, in percent, over the three modes.
double check_frames(const std::string &dir) {
    double worst = 100.0;
    std::vector<unsigned char> rgb;
    for (int mode : scene_modes) {
        gl_frame(mode, bench_width, bench_height);
        BenchTarget t(bench_width, bench_height);
        scene_render_frame(&t.device, mode, bench_angle, bench_distance);
        const double share = read_and_compare(&t.device, bench_width, bench_height, &rgb);
        std::string path = dir + "/peer-" + scene_mode_name(mode) + ".png";
        if (!stbi_write_png(path.c_str(), bench_width, bench_height, 3, rgb.data(),
                            bench_width * 3))
            fail("cannot write a PNG");
        std::fprintf(stderr, "orrelin-peer: %s frame %s, %.2f%% of pixels as Orrelin draws them\n",
                     scene_mode_name(mode), path.c_str(), share);
        if (share < worst) worst = share;
    }
    return worst;
}

// Says how much of each mesh frame agrees with Orrelin's, drawn on one thread, as check_frames
// does, without writing it; returns the smallest share. The largest sphere takes the same paths
// as the others on both sides and would add about a second, so it is left out.
double check_mesh_frames() {
    double worst = 100.0;
    std::vector<unsigned char> rgb;
    auto report = [&](const std::string &name, double share) {
        std::fprintf(stderr,
                     "orrelin-peer: %s mesh frame, %.2f%% of pixels as Orrelin draws them\n",
                     name.c_str(), share);
        if (share < worst) worst = share;
    };
    BenchTarget t(mesh_width, mesh_height);
    for (int triangles : {10000, 100000})
        for (int mode : {MODE_TEXTURE, MODE_COLOR}) {
            gl_mesh_frame(gl_sphere(triangles).mesh, gl_sphere(triangles).combined, mode);
            bench_sphere_frame(&t.device, bench_sphere(triangles), mode);
            report("sphere " + std::to_string(triangles) + " " + scene_mode_name(mode),
                   read_and_compare(&t.device, mesh_width, mesh_height, &rgb));
        }
    // The sampled frames agree less: the two chains and the two levels of detail differ.
    for (int sampler : {SAMPLER_BILINEAR, SAMPLER_TRILINEAR}) {
        BenchTarget s(mesh_width, mesh_height);
        bench_set_sampler(&s.device, sampler);
        gl_sampled_frame(gl_sphere(100000).mesh, gl_sphere(100000).combined, sampler);
        bench_sphere_frame(&s.device, bench_sphere(100000), MODE_TEXTURE);
        std::fprintf(stderr,
                     "orrelin-peer: sphere 100000 %s sampled frame, %.2f%% of pixels as Orrelin "
                     "draws them\n",
                     bench_sampler_name(sampler),
                     read_and_compare(&s.device, mesh_width, mesh_height, &rgb));
    }
    // The leaf cards agree less: ten thousand outlines, where the two sides' edge rules and
    // nearest texels differ, cover a good part of the frame. Below mask_agreement they fail the
    // check whatever --min-agreement says.
    constexpr double mask_agreement = 90.0;
    for (int scene : {ALPHA_BLEND, ALPHA_MASK}) {
        BenchTarget a(mesh_width, mesh_height);
        bench_alpha_setup(&a.device, scene);
        gl_alpha_frame(scene);
        bench_alpha_frame(&a.device, scene);
        const double share = read_and_compare(&a.device, mesh_width, mesh_height, &rgb);
        const std::string name = std::string(bench_alpha_name(scene)) + " alpha";
        if (scene == ALPHA_BLEND) {
            report(name, share);
        } else {
            std::fprintf(stderr, "orrelin-peer: %s frame, %.2f%% of pixels as Orrelin draws them\n",
                         name.c_str(), share);
            if (share < mask_agreement) worst = 0.0;
        }
    }
    const Torus &model = torus();
    gl_mesh_frame(model.gl.mesh, model.gl.combined, MODE_COLOR);
    device_set_clipping(&t.device, CLIP_CUT);
    ModelFrame frame;
    model_frame_init(&frame, &model.model);
    model_render_frame(&t.device, &frame, MODE_COLOR, &model.view);
    report("torus color", read_and_compare(&t.device, mesh_width, mesh_height, &rgb));
    return worst;
}

void BM_Frame(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0));
    gl_frame(mode, bench_width, bench_height); // warm: shaders compiled, target allocated
    for (auto _ : state) gl_frame(mode, bench_width, bench_height);
    state.SetLabel(scene_mode_name(mode));
}
BENCHMARK(BM_Frame)
    ->Arg(MODE_WIREFRAME)
    ->Arg(MODE_TEXTURE)
    ->Arg(MODE_COLOR)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_TexturedFrameSize(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    gl_frame(MODE_TEXTURE, w, h);
    for (auto _ : state) gl_frame(MODE_TEXTURE, w, h);
    state.counters["pixels"] = static_cast<double>(w) * h;
    state.counters["pixels_per_second"] = benchmark::Counter(
        static_cast<double>(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TexturedFrameSize)
    ->Args({320, 240})
    ->Args({960, 720})
    ->Args({1920, 1440})
    ->Args({3840, 2880})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Each mode at each size of the series, to set beside Orrelin's BM_FrameSize.
void BM_FrameSize(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    gl_frame(mode, w, h);
    for (auto _ : state) gl_frame(mode, w, h);
    state.SetLabel(scene_mode_name(mode));
    state.counters["pixels"] = static_cast<double>(w) * h;
}
void frame_size_args(benchmark::internal::Benchmark *b) {
    for (int scale : {1, 3, 6, 12})
        for (int mode : scene_modes) b->Args({320 * scale, 240 * scale, mode});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FrameSize)->Apply(frame_size_args);

// The mesh frames beside Orrelin's BM_SphereFrame and BM_TorusFrame: the ramp, then the mesh as
// indexed triangles from buffers uploaded before the timing.
void BM_SphereFrame(benchmark::State &state) {
    const int triangles = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
    gl_mesh_frames(state, &gl_sphere(triangles), mode);
    state.SetLabel(scene_mode_name(mode));
    state.counters["triangles"] = triangles;
}
void sphere_frame_args(benchmark::internal::Benchmark *b) {
    for (int triangles : bench_sphere_triangles)
        for (int mode : {MODE_TEXTURE, MODE_COLOR}) b->Args({triangles, mode});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SphereFrame)->Apply(sphere_frame_args);

// Beside Orrelin's BM_SampledSphereFrame: the sampled texture under GL_LINEAR or
// GL_LINEAR_MIPMAP_LINEAR, its chain made by glGenerateMipmap before the timing.
void BM_SampledSphereFrame(benchmark::State &state) {
    const int triangles = static_cast<int>(state.range(0)), sampler = static_cast<int>(state.range(1));
    GlScene &scene = gl_sphere(triangles);
    gl_sampled_frame(scene.mesh, scene.combined, sampler); // warm
    for (auto _ : state) gl_sampled_frame(scene.mesh, scene.combined, sampler);
    state.SetLabel(bench_sampler_name(sampler));
    state.counters["triangles"] = triangles;
}
void sampled_sphere_frame_args(benchmark::internal::Benchmark *b) {
    for (int triangles : {100000, 1000000})
        for (int sampler : {SAMPLER_BILINEAR, SAMPLER_TRILINEAR}) b->Args({triangles, sampler});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SampledSphereFrame)->Apply(sampled_sphere_frame_args);

// Beside Orrelin's BM_AlphaFrame: the blended quads and the leaf cards.
void BM_AlphaFrame(benchmark::State &state) {
    const int scene = static_cast<int>(state.range(0));
    gl_alpha_frame(scene); // warm
    for (auto _ : state) gl_alpha_frame(scene);
    state.SetLabel(bench_alpha_name(scene));
    state.counters["triangles"] = bench_alpha_mesh(scene).triangle_count();
}
BENCHMARK(BM_AlphaFrame)
    ->Arg(ALPHA_BLEND)
    ->Arg(ALPHA_MASK)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_TorusFrame(benchmark::State &state) {
    GlScene *scene = &torus().gl;
    gl_mesh_frames(state, scene, MODE_COLOR);
    state.SetLabel(scene_mode_name(MODE_COLOR));
    state.counters["triangles"] = static_cast<double>(scene->mesh.index_count / 3);
}
BENCHMARK(BM_TorusFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    std::string png_dir;
    double min_agreement = 0.0;
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--png-dir=", 10) == 0)
            png_dir = argv[i] + 10;
        else if (std::strncmp(argv[i], "--min-agreement=", 16) == 0)
            min_agreement = std::atof(argv[i] + 16);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;

    gl_open();
    const char *threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("gl_renderer", gl.renderer);
    benchmark::AddCustomContext("lp_num_threads", threads ? threads : "default");
    std::fprintf(stderr, "orrelin-peer: %s, LP_NUM_THREADS=%s\n", gl.renderer.c_str(),
                 threads ? threads : "(default)");
    double agreement = 100.0;
    if (!png_dir.empty()) {
        agreement = check_frames(png_dir);
        agreement = std::min(agreement, check_mesh_frames());
    }
    if (agreement < min_agreement) {
        std::fprintf(
            stderr,
            "orrelin-peer: a frame agrees with Orrelin's on less than %.2f%% of its pixels\n",
            min_agreement);
        return 3;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
