#pragma once

#include <cstddef>
#include <string>

namespace orrelin {

// Writes size bytes to path so that path is either complete or untouched: the bytes go to a new
// temporary file in the same folder (created exclusively, permissions from the umask), flushed to
// the disk (fsync; _commit on Windows), then renamed over path, and the folder is flushed after
// (POSIX). Even a power cut leaves the old file or the whole new one. On failure the temporary is
// removed, *error gets a one-line reason and the result is false.
bool file_write_whole(const char *path, const void *data, size_t size, std::string *error);

// Writes size bytes to standard output in binary and flushes it; false, with *error set, when the
// write fails (a closed pipe, a full disk).
bool file_write_stdout(const void *data, size_t size, std::string *error);

} // namespace orrelin
