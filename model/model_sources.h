#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "model/model.h"

namespace orrelin {

// What one load reads and decodes. Each file is read at most once and each image decoded at most
// once (both found again by resolved path, or by the key the loader gives an embedded image), and
// every cost is charged against the load's budget before it is paid: the bytes of each file read,
// the texels of each decode attempted and of the mipmap chain it would get (MODEL_TEXEL_BYTES
// each, whether or not it succeeds), and the accessor data each glTF instance walks, present in
// the file or not.
struct ModelSources {
    Model *model = nullptr; // gets the textures and the warnings
    const ModelFiles *files = nullptr;
    unsigned long long bytes_left = MODEL_MAX_LOAD_BYTES;
    int decodes_left = MODEL_MAX_TEXTURES;
    std::map<std::string, std::vector<unsigned char>> kept; // files kept whole, by path
    std::map<std::string, int> textures; // by path or key: the model's texture, -1 if it failed
};

// Starts a load of model from a file of size bytes, which it charges.
bool model_sources_begin(ModelSources *sources, Model *model, const ModelFiles *files, size_t size,
                         std::string *error);

// Takes bytes from the budget; false, with the reason in *error, when fewer are left.
bool model_sources_charge(ModelSources *sources, unsigned long long bytes, std::string *error);

// The most bytes one more read or decode may make: the budget left, at most MODEL_MAX_FILE_BYTES.
size_t model_sources_limit(const ModelSources *sources);

// The whole file at path, read and charged the first time it is asked for and kept for the rest
// of the load. On failure *error holds the reason without the path.
bool model_sources_file(ModelSources *sources, const std::string &path,
                        const std::vector<unsigned char> **bytes, std::string *error);

// The file at path read into *bytes and charged, not kept (an image, decoded once by key).
bool model_sources_read(ModelSources *sources, const std::string &path,
                        std::vector<unsigned char> *bytes, std::string *error);

// Whether a texture for key was asked for already: *texture gets it (-1: it failed).
bool model_sources_known_texture(const ModelSources *sources, const std::string &key, int *texture);

// Decodes the image in bytes as the texture for key, once: counted against MODEL_MAX_TEXTURES and
// charged for its texels and its chain's before it is decoded, whether or not it then decodes.
// Returns the model's texture, or -1 with the reason in *why (and every later ask for key gets -1
// too).
int model_sources_texture(ModelSources *sources, const std::string &key, const unsigned char *bytes,
                          size_t size, std::string *why);

// Marks key as failed, so that later asks give -1 without a second attempt.
void model_sources_texture_failed(ModelSources *sources, const std::string &key);

} // namespace orrelin
