// model_load_obj on arbitrary text with an arbitrary MTL file. Input layout: u16 (little-endian)
// length L of the OBJ text, the OBJ's L bytes (fewer if the input ends first), then the bytes of
// every MTL file it names. Images are a small PNG; a name ending in "missing" is absent.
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
    const size_t obj = length < in.size ? length : in.size;
    fuzz::MemoryFiles memory;
    memory.mtl.assign(in.data + obj, in.data + in.size);
    const orrelin::ModelFiles files = memory.files();
    orrelin::Model model;
    std::string error;
    const bool loaded =
        orrelin::model_load_obj(&model, "fuzz/model.obj", in.data, obj, &files, &error);
    fuzz::check_model(model, error, loaded);
    return 0;
}
