/*
 * Replaces a file by writing its new bytes to a randomly named neighbour and renaming that over
 * the target. file_write_whole runs the sequence: create_temporary opens the neighbour, the bytes
 * are written, flushed and closed, and only then does the rename touch the target. A failure
 * before the rename leaves the old target as it was.
 */
#include "tools/file_output.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int create_attempts = 64;

// A temporary name beside target, of fixed length so that a long target name cannot push it past
// the file system's limit.
fs::path temporary_beside(const fs::path &target, std::mt19937_64 *random) {
    char name[64];
    std::snprintf(name, sizeof name, ".orrelin-frame-%016llx.tmp",
                  static_cast<unsigned long long>((*random)()));
    // A bare name such as out.png has an empty parent, so its temporary lands in the current
    // folder.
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
        // Only a name clash is worth another random name; an error such as a missing folder would
        // come back each time.
        if (errno != EEXIST) break;
    }
    *error = "cannot create a temporary file beside " + target.string() + ": " +
             (errno ? std::strerror(errno) : "no free name");
    return nullptr;
}

} // namespace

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
    bool written = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
    // Kept before fclose, which may overwrite errno and hide why the write failed.
    int write_errno = errno;
    // Closed even after a failed write, so that the handle is not leaked and Windows can remove or
    // rename the file.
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
    return true;
}
