#pragma once

// The fill paths a test can run here, for tests that go through each of them.

#include <vector>

#include "raster/fill_path.h"

namespace test_support {

// Every fill path this build and processor can run, the reference first.
inline std::vector<int> available_fill_paths() {
    std::vector<int> paths;
    for (int path : {orrelin::FILL_REFERENCE, orrelin::FILL_PORTABLE, orrelin::FILL_AVX2})
        if (orrelin::fill_path_available(path)) paths.push_back(path);
    return paths;
}

} // namespace test_support
