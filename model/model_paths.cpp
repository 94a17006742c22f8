/*
 * Turns the names written in a model into normalized paths, decodes data: URIs and supplies the
 * two read callbacks that a ModelFiles can carry. model_resolve works on text alone; the disk is
 * reached through read_disk, or through read_below, which stays under one folder. Both check what
 * the path leads to and then hand an open file to read_whole, which enforces the byte limit.
 * model_root_open has to fill the root before the reader from model_files_below is used, and
 * model_data_uri_decode expects text that model_is_data_uri accepted.
 */
#include "model/model_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "model/model_text.h"

namespace orrelin {

namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":". A drive letter ("C:") is one too,
// and is refused with the schemes.
bool has_scheme(const std::string &text) {
    if (text.empty() || !is_alpha(text[0])) return false;
    for (size_t i = 1; i < text.size(); i++) {
        if (text[i] == ':') return true;
        if (!is_scheme_char(text[i])) return false;
    }
    return false;
}

// Gives -1 for anything but a hex digit, which percent_decode detects by sign.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Copies everything but escapes unchanged, so '+' stays '+'. On false, *out holds only the part
// decoded before the bad escape.
bool percent_decode(const std::string &in, std::string *out) {
    out->clear();
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] != '%') {
            out->push_back(in[i]);
            continue;
        }
        // Two characters must follow the '%'. In "a%4" the '%' is at 1 and the size is 3, so 3 >=
        // 3 refuses it before in[i + 2] is read.
        if (i + 2 >= in.size()) return false;
        const int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        // "%2F" gives hi 2 and lo 15, and 2 << 4 | 15 is 47, the code of '/'.
        out->push_back(static_cast<char>(hi << 4 | lo));
        i += 2;
    }
    return true;
}

// Accepts both the standard alphabet ('+', '/') and the URL-safe one ('-', '_'), even mixed. '='
// and white space give -1; the decoder handles '=' before it calls this.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Reads the open file whole, at most limit bytes; closes it.
bool read_whole(std::FILE *file, size_t limit, std::vector<unsigned char> *bytes,
                std::string *error) {
    bytes->clear();
    unsigned char chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        // Tested before the chunk is appended, so *bytes never grows past limit; a file of exactly
        // limit bytes passes. model_sources_read looks for the opening words "larger than" in this
        // message, so the two must change together.
        if (n > 0 && bytes->size() + n > limit) {
            *error = "larger than " + std::to_string(limit) + " bytes";
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
        // A short count means the end or an error, and ferror tells which. A file of exactly 65536
        // bytes takes a second pass that reads 0.
        if (n < sizeof chunk) {
            if (std::ferror(file)) {
                *error = "cannot be read";
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    // A failed read leaves nothing behind, so a partial file can't be taken for a whole one.
    if (!ok) bytes->clear();
    return ok;
}

bool read_disk(void *, const std::string &path, size_t limit, std::vector<unsigned char> *bytes,
               std::string *error) {
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (code || !std::filesystem::exists(status)) {
        *error = "no such file";
        return false;
    }
    // Checked before opening, because fopen may succeed on a directory and can block on a FIFO.
    // Links are followed by status, so a link to a regular file is accepted.
    if (!std::filesystem::is_regular_file(status)) {
        *error = "not a regular file";
        return false;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    return read_whole(file, limit, bytes, error);
}

// Whether path (absolute, links followed) lies inside folder (likewise).
bool inside(const std::filesystem::path &path, const std::filesystem::path &folder) {
    // Compares whole components rather than characters, so "/srv/ab" is not inside "/srv/a"
    // although the strings share a prefix.
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue; // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    // The folder itself doesn't count as inside: something must remain of path after the folder's
    // components.
    return p != path.end();
}

// Opens the regular file at real, refusing anything else without blocking on it (a FIFO put in
// its place after the check, say) or following a link that appeared there.
std::FILE *open_regular(const std::filesystem::path &real) {
#if defined(_WIN32)
    return _wfopen(real.c_str(), L"rb");
#else
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Asks about the descriptor, not the name, so the answer holds for the very file that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE *file = ::fdopen(fd, "rb");
    // On success the FILE owns fd and fclose closes it; only when fdopen fails must fd be closed
    // here.
    if (!file) ::close(fd);
    return file;
#endif
}

bool read_below(void *context, const std::string &path, size_t limit,
                std::vector<unsigned char> *bytes, std::string *error) {
    const ModelRoot *root = static_cast<const ModelRoot *>(context);
    std::error_code code;
    // Resolves links and ".." first, so that inside judges where the file really is. The later
    // steps use real, not path. A missing file sets code here.
    const std::filesystem::path real =
        std::filesystem::canonical(std::filesystem::absolute(path, code), code);
    std::FILE *file = nullptr;
    if (!code && inside(real, root->folder) && std::filesystem::is_regular_file(real, code) &&
        !code)
        file = open_regular(real);
    // A missing file, one outside the folder and one that isn't regular all end in the same
    // message, so the caller can't tell them apart.
    if (!file) {
        *error = MODEL_ROOT_REFUSED;
        return false;
    }
    return read_whole(file, limit, bytes, error);
}

} // namespace

ModelFiles model_files_disk() {
    return {read_disk, nullptr};
}

bool model_root_open(ModelRoot *root, const char *folder, std::string *error) {
    std::error_code code;
    const std::filesystem::path real =
        std::filesystem::canonical(std::filesystem::absolute(folder, code), code);
    if (code || !std::filesystem::is_directory(real, code) || code) {
        *error = std::string(folder) + ": not a folder";
        return false;
    }
    // Stored in canonical form because inside compares it component by component with canonical
    // paths. On failure root is left unchanged.
    root->folder = real.string();
    return true;
}

// Only the pointer is kept, so root must outlive the reads. The const_cast merely fits the
// context's type; read_below turns it back to const.
ModelFiles model_files_below(const ModelRoot *root) {
    return {read_below, const_cast<ModelRoot *>(root)};
}

// Keeps the separator so that model_resolve can join folder and name by plain concatenation.
std::string model_folder_of(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// has_scheme matches "data:" as well, so such a reference has to be recognized here before
// model_resolve would refuse it.
bool model_is_data_uri(const std::string &text) {
    if (text.size() < 5) return false;
    for (int i = 0; i < 5; i++) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "data:"[i]) return false;
    }
    return true;
}

bool model_resolve(const std::string &folder, const std::string &reference, bool uri,
                   std::string *path, std::string *error) {
    std::string name;
    if (uri) {
        if (has_scheme(reference)) {
            *error = text_quoted(reference) +
                     " is refused: only data: URIs and paths beside the model are read";
            return false;
        }
        if (!percent_decode(reference, &name)) {
            *error = text_quoted(reference) + " has a bad %-escape";
            return false;
        }
    } else {
        name = reference;
        if (has_scheme(name)) {
            *error = text_quoted(reference) + " is refused: only paths beside the model are read";
            return false;
        }
    }
    // Comes after decoding and before the absolute-path test, so "\x" and "%5Cx" are both seen as
    // "/x" and refused.
    for (char &c : name)
        if (c == '\\') c = '/';
    if (name.empty()) {
        *error = "an empty file name";
        return false;
    }
    // "%00" shows up only once decoded. A NUL would cut the name short wherever it is passed as a
    // C string.
    if (name.find('\0') != std::string::npos) {
        *error = "a file name with a NUL byte";
        return false;
    }
    if (name[0] == '/') {
        *error = text_quoted(reference) + " is refused: an absolute path";
        return false;
    }
    // One spelling for one file ("./t.png", "a/../t.png" and "t.png" alike), so that a file named
    // many ways is read and decoded once.
    *path = std::filesystem::path(folder + name).lexically_normal().generic_string();
    return true;
}

bool model_data_uri_decode(const std::string &uri, size_t limit, std::vector<unsigned char> *bytes,
                           std::string *mime, std::string *error) {
    const size_t comma = uri.find(',');
    if (comma == std::string::npos) {
        *error = "a data: URI without ','";
        return false;
    }
    // Relies on the five characters of "data:" being there: comma is then at least 5 and the
    // length can't wrap.
    std::string header = uri.substr(5, comma - 5);
    bool base64 = false;
    const size_t semicolon = header.find(';');
    *mime = header.substr(0, semicolon);
    if (semicolon != std::string::npos) {
        std::string rest = header.substr(semicolon);
        // Only a final ";base64" counts, so other parameters may come before it, as in
        // "image/png;charset=x;base64".
        base64 = rest.size() >= 7 && rest.compare(rest.size() - 7, 7, ";base64") == 0;
    }
    bytes->clear();
    if (!base64) {
        std::string text;
        if (!percent_decode(uri.substr(comma + 1), &text)) {
            *error = "a data: URI with a bad %-escape";
            return false;
        }
        if (text.size() > limit) {
            *error = "a data: URI of more than " + std::to_string(limit) + " bytes";
            return false;
        }
        bytes->assign(text.begin(), text.end());
        return true;
    }
    const size_t encoded = uri.size() - comma - 1;
    // A cheap bound before any memory is reserved. The slack of 3 lets through input whose padding
    // makes it shorter: with limit 1, "QQ==" estimates 3 bytes but yields 1.
    if (encoded / 4 * 3 > limit + 3) {
        *error = "a data: URI of more than " + std::to_string(limit) + " bytes";
        return false;
    }
    bytes->reserve(encoded / 4 * 3 + 3);
    uint32_t bits = 0;
    int held = 0;
    size_t padding = 0;
    for (size_t i = comma + 1; i < uri.size(); i++) {
        const char c = uri[i];
        if (c == '=') {
            padding++;
            continue;
        }
        const int v = base64_value(c);
        if (v < 0 || padding > 0) {
            *error = "a data: URI with a character that is not base64";
            return false;
        }
        // Only the low held bits matter, at most 12 here; older ones drop off the top harmlessly.
        // For "TW", 19 << 6 | 22 is 1238 with 12 bits held, and 1238 >> 4 is 77, 'M', leaving 4
        // bits for the next byte.
        bits = bits << 6 | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes->push_back(static_cast<unsigned char>(bits >> held));
        }
    }
    // A lone last character leaves 6 bits, too few for a byte. Leftovers of 2 or 4 bits are
    // normal, and padding may be absent: "QQ" and "QQ==" both give one byte.
    if (padding > 2 || held >= 6) {
        *error = "a data: URI whose base64 is cut short";
        return false;
    }
    // The exact test behind the earlier estimate: with limit 10, 16 characters pass that one (12
    // <= 13) yet may decode to 12 bytes.
    if (bytes->size() > limit) {
        *error = "a data: URI of more than " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

} // namespace orrelin
