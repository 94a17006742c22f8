#pragma once

// Hostile model files, each as small as its fault needs, made in memory: the cases the model
// tests check for their outcome and message, and the benchmarks time and measure.

#include <map>
#include <string>
#include <vector>

#include "model/model.h"

namespace support {

using Bytes = std::vector<unsigned char>;

// A PNG of w x h black RGB pixels of the given bit depth (8 or 16), compressed as one run; with
// bad_last_filter its last row names filter type 5, which does not exist, so that the decoder
// inflates the whole image before it fails.
Bytes png_of_black(int w, int h, int depth, bool bad_last_filter);

// A binary glTF of the JSON text and the BIN chunk (none when bin is empty).
Bytes glb_of(const std::string &json, const Bytes &bin);

// A folder of files in memory, which counts how often each is read.
struct MemoryFolder {
    std::map<std::string, Bytes> files;
    std::map<std::string, int> reads;
    orrelin::ModelFiles model_files();
};

struct HostileModel {
    const char *name;  // the case, for messages
    std::string model; // the file loaded, from folder (its name picks the loader)
    MemoryFolder folder;
    bool loads;        // whether the load succeeds
    std::string words; // what the error, or else the first warning, must contain
    int warnings;      // how many warnings a load that succeeds gives
    double seconds;    // the bound on one load's time, in a release build
    int megabytes;     // and on the memory it adds at its peak
};

// Every case, made anew (some hold a hundred megabytes); or case i of hostile_model_count alone.
std::vector<HostileModel> hostile_models();
int hostile_model_count();
HostileModel hostile_model(int i);

// Loads the case's model through the loader its name picks.
bool hostile_load(HostileModel *c, orrelin::Model *model, std::string *error);

} // namespace support
