#include "tests/golden/case_run.h"

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <limits>

#include "math/mat4.h"
#include "raster/fill.h"
#include "raster/triangle.h"
#include "scene/scene.h"
#include "support/seeded_random.h"
#include "tests/support/float_bits.h"
#include "tests/support/threads.h"
#include "tools/frame.h"

using namespace orrelin;

using support::Rng;
using test_support::GuardedFrame;

namespace {

// --- The sink ---

void sink_step(CaseSink *sink, bool picture) {
    // The hash is never reset between steps, so entry k covers steps 0 to k. The first entry that
    // differs between two runs therefore marks the first step that differs.
    sink->step_hashes.push_back(sink->hash.value);
    sink->step_is_picture.push_back(picture);
}

// Must be asked before sink_step, while the size of step_hashes is still the index of the step
// being taken: with capture_from 5 and steps 0 to 4 noted, the size is 5 and the picture is
// copied. Only pictures ask, so a capture_from that falls on a span record gets the next picture.
bool sink_wants_capture(const CaseSink *sink) {
    return sink->capture && !sink->captured &&
           static_cast<int>(sink->step_hashes.size()) >= sink->capture_from;
}

// Leaves the picture count alone, so the number a fault receives counts pictures and not steps.
void sink_record(CaseSink *sink, const void *data, size_t bytes) {
    golden_hash_add(&sink->hash, data, bytes);
    sink_step(sink, false);
}

// A frame case's picture: the packed pixels, as the frame tool writes them with --raw.
void sink_frame(CaseSink *sink, const Device *device) {
    if (sink_wants_capture(sink)) {
        // No depth is copied, because a frame case hashes the packed pixels alone.
        golden_capture(sink->capture, device, false);
        sink->captured = true;
    }
    std::vector<unsigned char> raw(frame_raw_size(device));
    frame_pack_raw(device, raw.data());
    // The file's words are little-endian; hashed as values, as every other buffer is.
    std::vector<uint32_t> words(raw.size() / 4);
    for (size_t k = 0; k < words.size(); k++) {
        const unsigned char *b = &raw[4 * k];
        // Bytes 56 34 12 00 give 0x00123456. The top byte is widened first, since a value of 128
        // or more shifted by 24 would not fit a signed int.
        words[k] = b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24;
    }
    golden_hash_add(&sink->hash, words.data(), words.size() * 4);
    sink->pictures++;
    sink_step(sink, true);
}

// Passes the number of pictures already taken, which is the zero-based number of the coming one,
// so it has to run before the sink counts that picture.
void apply_fault(const CaseRun *run, const CaseSink *sink, Device *device) {
    if (run->fault) run->fault(device, sink->pictures);
}

// The drawing threads the run asks for, on a device the case has just made.
void set_threads(const CaseRun *run, Device *device) {
    if (run->threads <= 1) return;
    if (run->default_split)
        device_set_threads(device, run->threads);
    else
        test_support::split_everything(device, run->threads);
}

// A guarded target for the case, on the run's path and threads, clipping and culling as the case
// says.
struct CaseTarget : GuardedFrame {
    // The base is built first, so the device already exists when the body sets its threads,
    // clipping and culling.
    CaseTarget(const GoldenCase *c, const CaseRun *run)
        : GuardedFrame(c->width, c->height, case_frame_options(run->path)) {
        set_threads(run, &device);
        device_set_clipping(&device, c->clipping);
        device_set_culling(&device, c->culling);
    }
};

void take_picture(const CaseRun *run, CaseSink *sink, GuardedFrame *target) {
    apply_fault(run, sink, &target->device);
    case_sink_target(sink, target);
}

// --- Random input ---

// A texture with an odd size and a pitch wider than its rows.
struct RandomTexture {
    std::vector<uint32_t> texels;
    // Members are initialised in the order declared here, so w is drawn before h. Swapping them
    // would swap the two draws and change the hash of each case that uses a random texture.
    int w, h, pitch_words;
    explicit RandomTexture(Rng *rng)
        : w(1 + rng->below(40)), h(1 + rng->below(40)), pitch_words(0) {
        // Needs w, so it is set in the body. The extra words at the end of a row are filled with
        // random texels too, so reading with the wrong pitch gives other colours.
        pitch_words = w + rng->below(3);
        texels.resize(static_cast<size_t>(pitch_words) * static_cast<size_t>(h));
        for (auto &t : texels) t = static_cast<uint32_t>(rng->next()) & 0xFFFFFFu;
    }
    // The pitch is handed over in bytes: 12 words a row become 48.
    void bind(Device *d) const { device_set_texture(d, texels.data(), pitch_words * 4, w, h); }
};

// Braced lists are evaluated left to right, so the nine draws have a fixed order: x, y, z, u, v,
// the three colour parts, rhw. Constructor or function calls with parentheses would lose that
// guarantee. lo and hi bound the position only; uv and colour go somewhat outside 0 to 1 whatever
// the caller passes.
Vertex random_vertex(Rng *rng, float lo, float hi) {
    Vertex v{};
    v.pos = {rng->uniform(lo, hi), rng->uniform(lo, hi), rng->uniform(lo, hi), 1.0f};
    v.uv = {rng->uniform(-0.3f, 1.3f), rng->uniform(-0.3f, 1.3f)};
    v.color = {rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f)};
    v.rhw = rng->uniform(0.0f, 1.0f);
    return v;
}

// A prepared screen vertex as the triangle drawing makes it, placed anywhere around the device.
Vertex random_screen_vertex(Rng *rng, int w, int h) {
    // The position drawn here is replaced below, but its three draws still advance the generator
    // and must stay.
    Vertex v = random_vertex(rng, 0.0f, 1.0f);
    // For a width of 200 this gives x from -120 to 320, so corners fall off either side as well as
    // inside.
    v.pos.x = rng->uniform(-0.6f * static_cast<float>(w), 1.6f * static_cast<float>(w));
    v.pos.y = rng->uniform(-0.6f * static_cast<float>(h), 1.6f * static_cast<float>(h));
    v.pos.z = rng->uniform(0.0f, 1.0f);
    v.pos.w = rng->uniform(1.0f, 12.0f);
    vertex_prepare(&v);
    return v;
}

// The case's wraps and filters; a mipmapped minification filter set before a texture is bound
// has the binding make its chain.
void set_sampler(const GoldenCase *c, Device *device) {
    device_set_wrap(device, c->wrap, c->wrap);
    device_set_filter(device, c->magnify, c->minify);
}

bool default_sampler(const GoldenCase *c) {
    return c->wrap == WRAP_CLAMP && c->magnify == FILTER_NEAREST && c->minify == FILTER_NEAREST;
}

// --- The kinds ---

void run_frame(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    FrameSettings settings = {c->mode,
                              std::strtof(c->angle, nullptr),
                              std::strtof(c->distance, nullptr),
                              c->width,
                              c->height,
                              run->path};
    settings.background = c->frame_background;
    settings.background_color = c->background;
    settings.antialias = c->antialias;
    Device device;
    // A case with another background or samples is drawn by frame_render alone, on the run's
    // threads under the device's own split.
    const bool plain = c->frame_background == MODEL_BACKGROUND_RAMP && c->antialias == 1;
    if (plain && ((run->threads > 1 && !run->default_split) || !default_sampler(c))) {
        // frame_render's steps, with the case's sampler, and with every clear and fill split
        // among the threads unless the device's own thresholds are asked for.
        device_init(&device, settings.width, settings.height, nullptr);
        if (settings.fill >= 0) device_set_fill(&device, settings.fill);
        set_threads(run, &device);
        set_sampler(c, &device);
        scene_make_checker(&device);
        scene_render_frame(&device, settings.mode, settings.angle, settings.distance);
    } else {
        settings.threads = run->threads;
        frame_render(&device, &settings);
    }
    apply_fault(run, sink, &device);
    sink_frame(sink, &device);
    device_release(&device);
}

void run_model(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    orrelin::Model model;
    std::string error;
    const std::string path = std::string(ORRELIN_SOURCE_DIR "/tests/models/") + c->model;
    if (!orrelin::model_load(&model, path.c_str(), &error)) {
        // Nothing to hash: the case fails on its empty hash, and says why.
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    ModelFrameSettings settings = {c->mode < 0 ? orrelin::model_default_mode(&model) : c->mode,
                                   {std::strtof(c->yaw, nullptr), std::strtof(c->pitch, nullptr),
                                    std::strtof(c->zoom, nullptr), c->model_filter,
                                    std::strtof(c->fov, nullptr) * orrelin::MODEL_DEGREE,
                                    c->frame_background, c->background},
                                   c->width,
                                   c->height,
                                   run->path,
                                   1,
                                   c->clipping,
                                   c->antialias};
    Device device;
    orrelin::ModelFrame frame;
    const bool plain = c->frame_background == MODEL_BACKGROUND_RAMP && c->antialias == 1;
    if (plain && run->threads > 1 && !run->default_split) {
        // frame_render_model's steps, with every clear and fill split among the threads.
        device_init(&device, settings.width, settings.height, nullptr);
        if (settings.fill >= 0) device_set_fill(&device, settings.fill);
        test_support::split_everything(&device, run->threads);
        device_set_clipping(&device, settings.clipping);
        orrelin::model_frame_init(&frame, &model);
        orrelin::model_render_frame(&device, &frame, settings.mode, &settings.view);
    } else {
        settings.threads = run->threads;
        frame_render_model(&device, &frame, &model, &settings);
    }
    apply_fault(run, sink, &device);
    sink_frame(sink, &device);
    device_release(&device);
}

void run_sweep(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    CaseTarget t(c, run);
    set_sampler(c, &t.device);
    scene_make_checker(&t.device);
    t.device.mode = c->mode;
    for (int i = 0; i < c->frames; i++) {
        sweep_draw_frame(&t.device, i);
        take_picture(run, sink, &t);
    }
}

void run_clear(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    CaseTarget t(c, run);
    t.device.background = c->background;
    // For this kind the case's mode selects the clear, not how triangles are drawn. The background
    // has to be set before it.
    device_clear(&t.device, c->mode);
    take_picture(run, sink, &t);
}

void run_random_triangles(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    Rng rng(c->seed);
    CaseTarget t(c, run);
    RandomTexture texture(&rng);
    texture.bind(&t.device);
    t.device.mode = c->mode;
    t.device.foreground = 0x123456;
    for (int frame = 0; frame < 10; frame++) {
        // Even frames clear with mode 0, odd ones with mode 1.
        device_clear(&t.device, frame & 1);
        // Drawn one by one: the order in which function arguments are evaluated is unspecified.
        float r[10];
        for (float &value : r) value = rng.uniform(0, 1);
        Mat4 rot, scale, move, tmp;
        // Maps 0 to 1 onto an axis with parts from -1 to 1 and an angle from -7 to 7: r[3] = 0.75
        // gives 3.5. The scales below run from 0.3 to 2.
        mat4_rotation(&rot, r[0] * 2 - 1, r[1] * 2 - 1, r[2] * 2 - 1, r[3] * 14 - 7);
        mat4_scaling(&scale, 0.3f + r[4] * 1.7f, 0.3f + r[5] * 1.7f, 0.3f + r[6] * 1.7f);
        mat4_translation(&move, r[7] * 2 - 1, r[8] * 2 - 1, r[9] * 2 - 1);
        mat4_mul(&tmp, &scale, &rot);
        mat4_mul(&t.device.transform.world, &tmp, &move);
        Vec4 eye = {rng.uniform(1.5f, 9.0f), rng.uniform(-2, 2), rng.uniform(-2, 2), 1};
        if (frame == 3) eye.x = -eye.x;
        Vec4 at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
        mat4_look_at(&t.device.transform.view, &eye, &at, &up);
        // Comes after both world and view are set and before the first triangle, so the triangles
        // are drawn with this frame's matrices.
        transform_update(&t.device.transform);
        for (int i = 0; i < 200; i++) {
            float extent = (i % 3 == 0) ? 3.0f : 1.2f;
            Vertex a = random_vertex(&rng, -extent, extent);
            Vertex b = random_vertex(&rng, -extent, extent);
            Vertex v = random_vertex(&rng, -extent, extent);
            // The special shapes are made after all three corners are drawn, so they do not shift
            // the random sequence. b keeps its own uv and colour. At i = 0 and 77 both changes
            // apply.
            if (i % 7 == 0) b.pos = a.pos; // two coincident corners
            if (i % 11 == 0) v.pos.y = a.pos.y;
            device_draw_triangle(&t.device, &a, &b, &v);
        }
        take_picture(run, sink, &t);
    }
}

void run_trapezoids(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    Rng rng(c->seed);
    CaseTarget t(c, run);
    RandomTexture texture(&rng);
    texture.bind(&t.device);
    t.device.mode = c->mode;
    device_clear(&t.device, 1);
    for (int i = 0; i < 600; i++) {
        Vertex a = random_screen_vertex(&rng, c->width, c->height);
        Vertex b = random_screen_vertex(&rng, c->width, c->height);
        Vertex v = random_screen_vertex(&rng, c->width, c->height);
        // These changes are made to vertices already prepared, and no other field is adjusted to
        // match.
        if (i % 5 == 0) b.rhw = a.rhw = v.rhw; // equal depth: the later one wins
        if (i % 9 == 0) b.pos.y = a.pos.y;     // flat top
        Trapezoid traps[2];
        int n = triangle_to_trapezoids(traps, &a, &b, &v);
        for (int k = 0; k < n; k++) device_fill_trapezoid(&t.device, &traps[k]);
    }
    // One picture covers all 600 triangles, so the step hashes cannot tell which of them differed.
    take_picture(run, sink, &t);
}

// A scanline as these cases hash it: each vertex's ten floats before colours carried alpha, then
// x, y and width, so the records' hashes stay what they were recorded as.
struct ScanlineRecord {
    float start[10], step[10];
    int x, y, width;
};

void vertex_record(float out[10], const Vertex *v) {
    const float fields[10] = {v->pos.x,     v->pos.y,     v->pos.z,     v->pos.w,
                              v->uv.u,      v->uv.v,      v->color.r,   v->color.g,
                              v->color.b,   v->rhw};
    std::memcpy(out, fields, sizeof fields);
}

ScanlineRecord scanline_record(const Scanline *sl) {
    ScanlineRecord r;
    vertex_record(r.start, &sl->start);
    vertex_record(r.step, &sl->step);
    r.x = sl->x;
    r.y = sl->y;
    r.width = sl->width;
    return r;
}

void run_scanlines(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    Rng rng(c->seed);
    CaseTarget t(c, run);
    RandomTexture texture(&rng);
    texture.bind(&t.device);
    t.device.mode = c->mode;
    device_clear(&t.device, 0);
    const int w = c->width;
    for (int i = 0; i < 400; i++) {
        Scanline sl{};
        sl.start = random_vertex(&rng, -100.0f, 100.0f);
        sl.step = random_vertex(&rng, -0.01f, 0.01f);
        sl.start.rhw = rng.uniform(-0.1f, 1.0f);
        sl.step.rhw = rng.uniform(-0.002f, 0.002f);
        switch (i % 8) {
        case 0: // nothing moves
            sl.step = Vertex{};
            break;
        case 1: // below one ulp
            sl.step.rhw = 1e-12f;
            sl.step.uv.u = 1e-12f;
            break;
        case 2:
            sl.start.uv.u = std::numeric_limits<float>::infinity();
            break;
        case 3:
            sl.start.color.g = std::numeric_limits<float>::quiet_NaN();
            break;
        case 4: // a huge 1 / rhw
            sl.start.rhw = 1e-30f;
            sl.step.rhw = 0.0f;
            break;
        default:
            break;
        }
        sl.x = rng.below(5 * w + 1) - 3 * w;
        sl.width = rng.below(4 * w + 2);
        if (i % 13 == 0) sl.width = 0;
        sl.y = rng.below(c->height);
        device_fill_scanline(&t.device, &sl);
        const ScanlineRecord record = scanline_record(&sl);
        sink_record(sink, &record, sizeof record);
    }
    take_picture(run, sink, &t);
}

// The ground z = 0 from -2000 to 2000 on both axes (beyond the far plane on every side), an
// n x n grid of squares growing from the middle outwards by a cube law, fine around the eyes;
// every square carries the whole checker, every grid corner a random colour.
void run_ground(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    Rng rng(c->seed);
    CaseTarget t(c, run);
    scene_make_checker(&t.device);
    t.device.mode = c->mode;
    t.device.foreground = 0x123456;
    constexpr int n = 24;
    Vertex grid[n + 1][n + 1];
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= n; j++) {
            // Runs from -1 at index 0 through 0 at 12 to 1 at 24. Cubed and scaled, index 13 lies
            // at about 1.16 and index 23 at about 1540, so the squares widen from about 1 to about
            // 460.
            const float si = static_cast<float>(2 * i - n) / n,
                        sj = static_cast<float>(2 * j - n) / n;
            // Only colour and rhw survive from this draw: the position is replaced on the next
            // line and the uv for each square below.
            grid[i][j] = random_vertex(&rng, 0, 1);
            grid[i][j].pos = {2000 * si * si * si, 2000 * sj * sj * sj, 0, 1};
        }
    // Eye, then the point looked at.
    static const float views[][6] = {
        {0.37f, -0.21f, 0.3f, 20, 3, -2.5f}, {-1.3f, 0.6f, 0.05f, -9, 14, -2.5f},
        {0.5f, 0.5f, 300, 600, 100, 0},      {0.2f, 0.1f, -0.4f, 10, -5, 1.5f},
        {0.05f, 0.02f, 0.6f, 3, 1, -4},      {0.1f, 0.2f, 2.5f, -3, -12, -4},
    };
    for (const auto &v : views) {
        device_clear(&t.device, 1);
        Vec4 eye = {v[0], v[1], v[2], 1}, at = {v[3], v[4], v[5], 1}, up = {0, 0, 1, 1};
        mat4_look_at(&t.device.transform.view, &eye, &at, &up);
        transform_update(&t.device.transform);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                // Copies, because an inner corner belongs to four squares and needs a different uv
                // in each.
                Vertex a = grid[i][j], b = grid[i + 1][j], d = grid[i + 1][j + 1],
                       e = grid[i][j + 1];
                a.uv = {0, 0};
                b.uv = {1, 0};
                d.uv = {1, 1};
                e.uv = {0, 1};
                device_draw_triangle(&t.device, &a, &b, &d);
                // Shares the diagonal from a to d with the first triangle and goes round the same
                // way, so culling treats both halves of a square alike.
                device_draw_triangle(&t.device, &d, &e, &a);
            }
        take_picture(run, sink, &t);
    }
}

// A floor z = 0 of two triangles from -40 to 40 across and 0 to 400 ahead, its coordinates -3..5
// on both axes and a colour at each corner, under a random texture of the case's size (rows a
// word apart more than the texels) with the case's sampler (set after binding, so that a
// mipmapped filter makes the chain then), seen from a low eye, a high one and one looking along
// a side.
void run_floor(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    Rng rng(c->seed);
    CaseTarget t(c, run);
    const int w = c->texture_width, h = c->texture_height, pitch = w + 1;
    std::vector<uint32_t> texels(static_cast<size_t>(pitch) * h);
    for (auto &texel : texels) texel = static_cast<uint32_t>(rng.next()) & 0xFFFFFFu;
    device_set_texture(&t.device, texels.data(), 4 * pitch, w, h);
    set_sampler(c, &t.device);
    t.device.mode = c->mode;
    Vertex corners[4] = {};
    const float at[4][4] = {{-40, 0, -3, -3}, {40, 0, 5, -3}, {40, 400, 5, 5}, {-40, 400, -3, 5}};
    const Color colors[4] = {{1.0f, 0.3f, 0.2f}, {0.2f, 1.0f, 0.4f}, {0.3f, 0.4f, 1.0f}, {1, 1, 1}};
    for (int i = 0; i < 4; i++) {
        corners[i].pos = {at[i][0], at[i][1], 0, 1};
        corners[i].uv = {at[i][2], at[i][3]};
        corners[i].color = colors[i];
    }
    static const float views[][6] = {
        {0.3f, -2, 1.2f, 0.5f, 30, 0}, {-3, -8, 9, 2, 20, 0}, {-38, -1, 2, -30, 60, 0.5f}};
    for (const auto &v : views) {
        device_clear(&t.device, 1);
        Vec4 eye = {v[0], v[1], v[2], 1}, look = {v[3], v[4], v[5], 1}, up = {0, 0, 1, 1};
        mat4_look_at(&t.device.transform.view, &eye, &look, &up);
        transform_update(&t.device.transform);
        device_draw_triangle(&t.device, &corners[0], &corners[1], &corners[2]);
        device_draw_triangle(&t.device, &corners[2], &corners[3], &corners[0]);
        take_picture(run, sink, &t);
    }
}

} // namespace

void golden_case_run(const GoldenCase *c, const CaseRun *run, CaseSink *sink) {
    switch (c->kind) {
    case KIND_FRAME:
        return run_frame(c, run, sink);
    case KIND_SWEEP:
        return run_sweep(c, run, sink);
    case KIND_CLEAR:
        return run_clear(c, run, sink);
    case KIND_RANDOM:
        return run_random_triangles(c, run, sink);
    case KIND_TRAPEZOID:
        return run_trapezoids(c, run, sink);
    case KIND_SCANLINE:
        return run_scanlines(c, run, sink);
    case KIND_MODEL:
        return run_model(c, run, sink);
    case KIND_GROUND:
        return run_ground(c, run, sink);
    case KIND_FLOOR:
        return run_floor(c, run, sink);
    }
}

test_support::FrameOptions case_frame_options(int path) {
    return {.fill = path, .prefill = test_support::Prefill::numbered};
}

void case_sink_target(CaseSink *sink, const GuardedFrame *target) {
    const Device *d = &target->device;
    if (sink_wants_capture(sink)) {
        golden_capture_guarded(sink->capture, target);
        sink->captured = true;
    }
    // The pixels and the guard words behind them as one buffer, then the depth as another.
    const auto words = target->memory().subspan(GuardedFrame::guard_words);
    golden_hash_add(&sink->hash, words.data(), words.size_bytes());
    const size_t pixels = target->pixel_count();
    // Reads the depth as one block starting at row 0, which relies on the rows lying back to back.
    // Without pixels there is no first row to read from.
    if (pixels) golden_hash_add(&sink->hash, d->depth_rows[0], pixels * sizeof(float));
    sink->pictures++;
    sink_step(sink, true);
}

void sweep_draw_frame(Device *device, int i) {
    static const float distances[] = {3.5f,  3.0f,  2.6f, 2.2f, 2.0f,  1.9f,   1.75f,  1.6f,
                                      1.5f,  1.3f,  1.0f, 0.5f, 0.0f,  -0.7f,  -1.6f,  -2.4f,
                                      -3.5f, -6.0f, 5.0f, 8.0f, 20.0f, 120.0f, 499.0f, 2.9f};
    const int n_distances = static_cast<int>(sizeof distances / sizeof distances[0]);
    // Frame 0 uses angle 1 and distance 3.5; frame 1 has angle -8.269. Distances repeat after 24
    // frames while the angle goes on growing, so frame 24 is back at 3.5 but at angle 8.544.
    float angle = i == 0 ? 1.0f : -9.0f + static_cast<float>(i) * 0.731f;
    device_clear(device, 1);
    scene_place_camera(device, distances[i % n_distances], 0, 0);
    scene_draw_cube(device, angle);
}

void golden_capture(GoldenCapture *out, const Device *device, bool with_depth) {
    const int w = device->width, h = device->height;
    out->width = w;
    out->height = h;
    // Emptied first, so a capture that is used again keeps nothing from an earlier picture.
    out->pixels.clear();
    out->depth.clear();
    out->guard.clear();
    for (int y = 0; y < h; y++) {
        // Copied through the row pointers, so the rows come out packed and in order however the
        // device lays them out.
        out->pixels.insert(out->pixels.end(), device->frame_rows[y], device->frame_rows[y] + w);
        if (with_depth)
            for (int x = 0; x < w; x++)
                out->depth.push_back(test_support::bits_of(device->depth_rows[y][x]));
    }
    out->rgb.resize(frame_rgb_size(device));
    frame_pack_rgb(device, out->rgb.data());
}

void golden_capture_guarded(GoldenCapture *out, const GuardedFrame *target) {
    // Has to come first, since it empties the guard list filled below.
    golden_capture(out, &target->device, true);
    const auto words = target->memory();
    const auto before = words.first(GuardedFrame::guard_words);
    const auto after = words.last(GuardedFrame::guard_words);
    // The first half of the list is the guard before the pixels, the second half the guard behind
    // them.
    out->guard.assign(before.begin(), before.end());
    out->guard.insert(out->guard.end(), after.begin(), after.end());
}
