// model_load_glb on an arbitrary binary glTF file: the whole input is the file. External buffers
// it names (ending in .bin) are empty, other names a small PNG, a name ending in "missing" is
// absent.
//
// A load either succeeds with a model that keeps the invariants of fuzz::check_model, whose small
// frame then draws, or fails with one line of error and an empty model; never a crash, a hang or
// a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::MemoryFiles memory;
    const orrelin::ModelFiles files = memory.files();
    orrelin::Model model;
    std::string error;
    const bool loaded =
        orrelin::model_load_glb(&model, "fuzz/model.glb", data, size, &files, &error);
    fuzz::check_model(model, error, loaded);
    return 0;
}
