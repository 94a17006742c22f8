/*
 * Takes one call from its options to a filled-in result: memory check, model, drawing, files,
 * comparison, in that order. frame_job_run holds the model and the device; once the picture is
 * drawn, run_drawn has write_frame pack the pixels and encode the PNG, then lends the same buffers
 * to compare_frame, which judges them against the golden or records a new one. The steps share one
 * FrameJobResult: a step that returns non-zero has already set its status, verdict and line, so
 * the caller has just to stop.
 */
#include "tools/frame_job.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "model/file_output.h"
#include "model/model.h"
#include "model/png.h"
#include "raster/device.h"
#include "tools/frame_report.h"

using namespace orrelin;

namespace {

// Returns the status it stores, so that a step can fill the result and leave in one statement. The
// other fields stay: warnings gathered before a failure are still there after it.
int failed(FrameJobResult *result, int status, std::string line) {
    result->status = status;
    result->verdict = FRAME_FAILED;
    result->line = std::move(line);
    return status;
}

// A failed allocation inside device_init ends the program; try the memory first so that a frame
// too large for this machine gets a plain message instead.
bool memory_available(const FrameSettings *frame) {
    const size_t n = static_cast<size_t>(frame->antialias);
    // Antialiasing multiplies both directions, hence n * n. A 320x240 frame with antialias 2 has
    // 307200 samples and 480 rows, so the probe asks for 2457600 + 7680 + 16384 = 2481664 bytes.
    // The casts come before the products, which are then formed in size_t and not in int.
    size_t pixels = static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * n * n;
    size_t rows = static_cast<size_t>(frame->height) * n;
    void *probe = std::malloc(8 * pixels + 16 * rows + 16384);
    if (!probe) return false;
    std::free(probe);
    return true;
}

void render(Device *device, ModelFrame *model_frame, const Model *model,
            const FrameOptions *options) {
    // Without a model path the frame's own settings are drawn, and model and model_frame are not
    // touched.
    if (options->model.empty()) {
        frame_render(device, &options->frame);
        return;
    }
    const FrameSettings &f = options->frame;
    // The values are matched by position, so their order must follow the fields of
    // ModelFrameSettings. A mode given on the command line wins over the one the model suggests.
    ModelFrameSettings settings = {options->mode_given ? f.mode : model_default_mode(model),
                                   options->view,
                                   f.width,
                                   f.height,
                                   f.fill,
                                   f.threads,
                                   f.clipping,
                                   f.antialias};
    // This points into *options, which therefore has to stay alive while the model is drawn.
    if (options->camera_given) settings.camera = &options->camera;
    frame_render_model(device, model_frame, model, &settings);
}

// The frame's RGB triples in *rgb (and a transparent one's RGBA quadruples in *rgba), and its
// PNG in *png when something needs it; the --raw and --out files written.
int write_frame(const Device *device, const FrameOptions *options, bool need_png,
                std::vector<unsigned char> *rgb, std::vector<unsigned char> *rgba,
                std::vector<unsigned char> *png, FrameJobResult *result) {
    std::string error;
    std::vector<unsigned char> bytes;
    if (!options->raw.empty()) {
        bytes.resize(frame_raw_size(device));
        frame_pack_raw(device, bytes.data());
        if (!file_write_whole(options->raw.c_str(), bytes.data(), bytes.size(), &error))
            return failed(result, FRAME_EXIT_IO, error);
        // Swapping with an empty vector gives the memory back, which clear() would not; the raw
        // copy is gone before the RGB one is made.
        std::vector<unsigned char>().swap(bytes);
    }
    rgb->resize(frame_rgb_size(device));
    frame_pack_rgb(device, rgb->data());
    const bool transparent = options->frame.background == MODEL_BACKGROUND_NONE;
    // The quadruples have two users, the PNG encoder and the comparison; with neither they are not
    // packed.
    if (transparent && (need_png || !options->out.empty() || !options->compare.empty())) {
        rgba->resize(frame_raw_size(device));
        frame_pack_rgba(device, rgba->data());
    }
    // A plain --compare stops here: the comparison works on the pixels, so encoding a PNG would be
    // wasted.
    if (options->out.empty() && !need_png) return 0;
    bool encoded;
    if (transparent) {
        encoded = png_encode_rgba(rgba->data(), device->width, device->height, png);
        // The comparison still reads the quadruples, so they are dropped early just when there is
        // none.
        if (options->compare.empty()) std::vector<unsigned char>().swap(*rgba);
    } else {
        encoded = png_encode_rgb(rgb->data(), device->width, device->height, png);
    }
    if (!encoded)
        return failed(result, FRAME_EXIT_IO, "cannot encode the PNG image (out of memory?)");
    if (options->out.empty()) return 0;
    const bool written = options->out == "-" ? file_write_stdout(png->data(), png->size(), &error)
                                             : file_write_whole(options->out.c_str(), png->data(),
                                                                png->size(), &error);
    return written ? 0 : failed(result, FRAME_EXIT_IO, error);
}

// A --diff picture left from an earlier difference goes once the frames agree.
int remove_stale_diff(const FrameOptions *options, FrameJobResult *result) {
    // A picture that does not exist is no error: remove then returns false and leaves the error
    // code clear.
    if (options->diff.empty()) return 0;
    std::error_code error;
    std::filesystem::remove(options->diff, error);
    if (error)
        return failed(result, FRAME_EXIT_IO,
                      options->diff + ": cannot remove the old difference picture (" +
                          error.message() + ")");
    return 0;
}

// --update: the frame's PNG becomes the golden; why says what was there before.
int record_golden(const FrameOptions *options, const std::vector<unsigned char> &png,
                  const std::string &why, FrameJobResult *result) {
    std::string error;
    // The golden is written before the old difference picture goes, so a failed write leaves that
    // picture in place. If the removal fails instead, the verdict is a failure although the golden
    // is already new.
    if (!file_write_whole(options->compare.c_str(), png.data(), png.size(), &error))
        return failed(result, FRAME_EXIT_IO, error);
    if (remove_stale_diff(options, result) != 0) return result->status;
    result->verdict = FRAME_GOLDEN_WRITTEN;
    result->line = "wrote " + options->compare + ": " + why;
    return 0;
}

// One pixel at x 3, y 7 against g.png gives "1 pixel differs from g.png, within x 3..3, y 7..7".
// record_golden's callers pass "it" as the golden, since that line has named the file already.
std::string difference_line(const FrameDifference &d, const std::string &golden) {
    return std::to_string(d.pixels) + (d.pixels == 1 ? " pixel differs" : " pixels differ") +
           " from " + golden + ", within x " + std::to_string(d.left) + ".." +
           std::to_string(d.right) + ", y " + std::to_string(d.top) + ".." +
           std::to_string(d.bottom);
}

// An opaque frame's RGB triples as RGBA quadruples, alpha 255, to compare with a golden that
// has alpha.
void opaque_rgba(const std::vector<unsigned char> &rgb, std::vector<unsigned char> *rgba) {
    // Three bytes become four: two pixels, 6 bytes, make 8.
    rgba->resize(rgb.size() / 3 * 4);
    for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
        std::memcpy(rgba->data() + j, rgb.data() + i, 3);
        (*rgba)[j + 3] = 255;
    }
}

// Compares the frame with the golden PNG: its RGB triples with an opaque golden's, its RGBA
// quadruples (rgba, or rgb made opaque) where the frame is transparent or the golden has alpha.
int compare_frame(const Device *device, const std::vector<unsigned char> &rgb,
                  std::vector<unsigned char> *rgba, const std::vector<unsigned char> &frame_png,
                  const FrameOptions *options, bool pictures, FrameJobResult *result) {
    const std::string &golden = options->compare;
    std::error_code missing;
    // The golden counts as missing just when exists could tell; if the lookup itself failed, the
    // code goes on to read the file and does not record over it.
    if (options->update && !std::filesystem::exists(golden, missing) && !missing)
        return record_golden(options, frame_png, "there was none", result);
    std::vector<unsigned char> png, reference;
    std::string error;
    // A golden that is there but cannot be read fails even with --update; it is not replaced.
    if (!png_read_bytes(golden.c_str(), &png, &error)) return failed(result, FRAME_EXIT_IO, error);
    // The sizes are compared from the header, before the reference is decoded.
    int width = 0, height = 0;
    const bool transparent = options->frame.background == MODEL_BACKGROUND_NONE;
    const bool alpha = transparent || png_has_alpha(png);
    // True for a bad header, or for equal sizes whose pixels do not decode. With different sizes
    // the decoder is skipped and the size branch below takes over. Under --update an undecodable
    // golden is replaced, with the decoder's message as the reason.
    if (!png_size(png, &width, &height, &error) ||
        (width == device->width && height == device->height &&
         !(alpha ? png_decode_to_rgba(png, &reference, &width, &height, &error)
                 : png_decode_to_rgb(png, &reference, &width, &height, &error)))) {
        if (options->update) return record_golden(options, frame_png, error, result);
        return failed(result, FRAME_EXIT_USAGE, golden + ": " + error);
    }
    // Provisional: the paths below may still turn it into equal, golden written or failed.
    result->verdict = FRAME_DIFFERS;
    if (width != device->width || height != device->height) {
        const std::string sizes = std::to_string(width) + "x" + std::to_string(height) +
                                  ", the frame " + std::to_string(device->width) + "x" +
                                  std::to_string(device->height);
        if (options->update) return record_golden(options, frame_png, "it was " + sizes, result);
        // With different sizes there is no pixel comparison, so the mask stays empty, no --diff
        // picture is written and the difference keeps its default.
        if (pictures) result->golden_png = std::move(png);
        result->line = golden + " is " + sizes;
        return result->status = FRAME_EXIT_DIFFERS;
    }
    std::vector<unsigned char> mask;
    // Here an opaque frame meets a golden with alpha; the buffer write_frame left empty is filled
    // so that both sides have four bytes a pixel.
    if (alpha && !transparent) opaque_rgba(rgb, rgba);
    const unsigned char *frame = alpha ? rgba->data() : rgb.data();
    const FrameDifference d =
        alpha ? frame_compare_rgba_within(frame, reference.data(), width, height,
                                          &options->tolerance, pictures ? &mask : nullptr)
              : frame_compare_rgb_within(frame, reference.data(), width, height,
                                         &options->tolerance, pictures ? &mask : nullptr);
    result->difference = d;
    // This comes before the --update test, so a golden within the tolerance is kept as it is and
    // not rewritten. The measured difference stays in the result even when it passes.
    if (frame_difference_passes(&d, &options->tolerance)) {
        result->verdict = FRAME_EQUAL;
        return remove_stale_diff(options, result);
    }
    if (options->update) return record_golden(options, frame_png, difference_line(d, "it"), result);
    if (!options->diff.empty()) {
        std::vector<unsigned char> picture, encoded;
        if (alpha)
            frame_diff_picture_rgba(reference.data(), frame, width, height, &options->tolerance,
                                    &picture);
        else
            frame_diff_picture(reference.data(), frame, width, height, &options->tolerance,
                               &picture);
        // The difference picture is three times as wide as the frame: 960 pixels for a frame of
        // 320.
        if (!png_encode_rgb(picture.data(), 3 * width, height, &encoded))
            return failed(result, FRAME_EXIT_IO, "cannot encode the PNG image (out of memory?)");
        if (!file_write_whole(options->diff.c_str(), encoded.data(), encoded.size(), &error))
            return failed(result, FRAME_EXIT_IO, error);
    }
    if (pictures) {
        result->golden_png = std::move(png);
        // The mask is an extra for the caller: if it cannot be encoded it is left empty and the
        // verdict stands.
        if (!png_encode_rgb(mask.data(), width, height, &result->mask_png))
            result->mask_png.clear();
    }
    result->line = difference_line(d, golden);
    return result->status = FRAME_EXIT_DIFFERS;
}

int run_drawn(Device *device, const FrameOptions *options, bool pictures, FrameJobResult *result) {
    std::vector<unsigned char> rgb, rgba, png;
    // record_golden writes these PNG bytes, so --update needs them even when there is no --out.
    const bool need_png = pictures || (options->update && !options->compare.empty());
    if (write_frame(device, options, need_png, &rgb, &rgba, &png, result) != 0)
        return result->status;
    if (!options->compare.empty())
        compare_frame(device, rgb, &rgba, png, options, pictures, result);
    // The status of the comparison is read from the result, not from its return value. A failed
    // frame gets neither its PNG nor a thumbnail.
    if (!pictures || result->verdict == FRAME_FAILED) return result->status;
    if (result->verdict == FRAME_DIFFERS)
        result->frame_png = std::move(png);
    else
        report_thumbnail(rgb.data(), device->width, device->height, &result->thumbnail_png);
    return result->status;
}

} // namespace

void frame_job_run(const FrameOptions *options, bool pictures, FrameJobResult *result) {
    *result = FrameJobResult();
    // Tried before the model is read, so a frame that cannot fit costs no loading.
    if (!memory_available(&options->frame)) {
        failed(result, FRAME_EXIT_IO,
               "not enough memory for a " + std::to_string(options->frame.width) + "x" +
                   std::to_string(options->frame.height) + " frame");
        return;
    }
    Model model;
    std::string error;
    if (!options->model.empty()) {
        const char *root = options->root.empty() ? nullptr : options->root.c_str();
        // The device is not made yet, so this return has nothing to release.
        if (!model_load(&model, options->model.c_str(), &error, root)) {
            failed(result, FRAME_EXIT_USAGE, error);
            return;
        }
        for (const std::string &warning : model.warnings)
            result->warnings.push_back("warning: " + warning);
    }
    Device device;
    ModelFrame model_frame;
    render(&device, &model_frame, &model, options);
    // The frame is drawn: its threads' stacks go before the files are encoded and written.
    device_set_threads(&device, 1);
    // Catching the failed allocation here lets control reach device_release below, and turns it
    // into a result like the other failures.
    try {
        run_drawn(&device, options, pictures, result);
    } catch (const std::bad_alloc &) {
        failed(result, FRAME_EXIT_IO, "out of memory while writing the frame");
    }
    device_release(&device);
}
