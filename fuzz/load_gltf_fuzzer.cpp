// model_load_gltf on arbitrary JSON text. Input layout: u16 (little-endian) length L of the
// JSON, its L bytes (fewer if the input ends first), then the bytes of every external buffer it
// names (a name ending in .bin); other names are a small PNG, a name ending in "missing" is
// absent. data: URIs come from the JSON itself.
//
// A load either succeeds with a model that keeps the invariants of fuzz::check_model, whose small
// frame then draws, or fails with one line of error and an empty model; never a crash, a hang or
// a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Reader in{data, size};
    const size_t length = in.u16();
    const size_t json = length < in.size ? length : in.size;
    fuzz::MemoryFiles memory;
    memory.bin.assign(in.data + json, in.data + in.size);
    const orrelin::ModelFiles files = memory.files();
    orrelin::Model model;
    std::string error;
    const bool loaded =
        orrelin::model_load_gltf(&model, "fuzz/model.gltf", in.data, json, &files, &error);
    fuzz::check_model(model, error, loaded);
    return 0;
}
