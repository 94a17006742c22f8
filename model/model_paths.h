#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/model.h"

namespace orrelin {

// The folder part of path, with its last '/' (or '\'), or "" for a bare name.
std::string model_folder_of(const std::string &path);

// The file that a reference inside a model names, resolved against the model's folder and written
// in one normal form ("a/./b/../t.png" is "a/t.png"). glTF URIs are percent-decoded first (uri
// set); OBJ and MTL names are taken as written, with '\' read as '/'. Refused, with the reason in
// *error: a scheme ("https:", "file:"; data: URIs are decoded by model_data_uri_decode instead),
// an absolute path, an empty name or a NUL byte.
bool model_resolve(const std::string &folder, const std::string &reference, bool uri,
                   std::string *path, std::string *error);

// Whether text starts with "data:", in any case.
bool model_is_data_uri(const std::string &text);

// The bytes of a data: URI, base64 or percent-encoded, at most limit of them; *mime gets its media
// type ("image/png"). False with the reason in *error.
bool model_data_uri_decode(const std::string &uri, size_t limit, std::vector<unsigned char> *bytes,
                           std::string *mime, std::string *error);

} // namespace orrelin
