#include "model/file_output.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The one platform split of this file: handing written bytes to the disk itself, not only to the
// system's cache, so that what a rename publishes survives a power cut.
#ifdef _WIN32
bool flush_to_disk(std::FILE *file) {
    return _commit(_fileno(file)) == 0;
}

// Windows has no handle to a folder's entries to flush; the rename is its own record there.
void flush_folder(const fs::path &) {}
#else
bool flush_to_disk(std::FILE *file) {
    return fsync(fileno(file)) == 0;
}

// The folder's entry for the renamed file, flushed as careful programs do. Best effort: by now
// the new file is complete on disk, so whether the folder still names the old file or the new
// one after a power cut, it names a whole file. A folder that cannot be opened or flushed (some
// file systems refuse) is no reason to report failure.
void flush_folder(const fs::path &folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
#endif

constexpr int create_attempts = 64;

// A temporary name beside target, of fixed length so that a long target name cannot push it past
// the file system's limit.
fs::path temporary_beside(const fs::path &target, std::mt19937_64 *random) {
    char name[64];
    std::snprintf(name, sizeof name, ".orrelin-frame-%016llx.tmp",
                  static_cast<unsigned long long>((*random)()));
    return target.parent_path() / name;
}

std::mt19937_64 seeded_random() {
    std::random_device device;
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{device(), device(), static_cast<unsigned>(now),
                       static_cast<unsigned>(now >> 32)};
    return std::mt19937_64(seed);
}

// Opens a fresh temporary for writing; "x" refuses a name that already exists.
std::FILE *create_temporary(const fs::path &target, fs::path *temp, std::string *error) {
    std::mt19937_64 random = seeded_random();
    for (int attempt = 0; attempt < create_attempts; attempt++) {
        *temp = temporary_beside(target, &random);
        errno = 0;
        std::FILE *file = std::fopen(temp->string().c_str(), "wbx");
        if (file) return file;
        if (errno != EEXIST) break;
    }
    *error = "cannot create a temporary file beside " + target.string() + ": " +
             (errno ? std::strerror(errno) : "no free name");
    return nullptr;
}

} // namespace

namespace orrelin {

bool file_write_whole(const char *path, const void *data, size_t size, std::string *error) {
    const fs::path target(path);
    if (!target.has_filename()) {
        *error = std::string("not a file name: ") + path;
        return false;
    }
    fs::path temp;
    std::FILE *file = create_temporary(target, &temp, error);
    if (!file) return false;

    errno = 0;
    // On disk before the rename: a power cut then leaves the old file or the whole new one.
    bool written =
        std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 && flush_to_disk(file);
    int write_errno = errno;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (!write_errno) write_errno = errno;
        *error = "cannot write " + temp.string() + ": " +
                 (write_errno ? std::strerror(write_errno) : "write failed");
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }

    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        *error = "cannot rename " + temp.string() + " to " + target.string() + ": " + ec.message();
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    flush_folder(target.parent_path());
    return true;
}

bool file_write_stdout(const void *data, size_t size, std::string *error) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(data, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        *error = std::string("cannot write to standard output: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace orrelin
