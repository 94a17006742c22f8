#pragma once

#include <cstddef>
#include <string>

// Writes size bytes to path so that path is either complete or untouched: the bytes go to a new
// temporary file in the same folder (created exclusively, permissions from the umask), which is
// then renamed over path. On failure the temporary is removed, *error gets a one-line reason and
// the result is false.
bool file_write_whole(const char *path, const void *data, size_t size, std::string *error);
