/*
 * Builds the HTML pages that show the results of many frames, and joins several such pages into
 * one. A result becomes a block of text with its verdict and list line in the opening tag and its
 * pictures embedded as base64; the page builder counts the verdicts by reading those tags back.
 * Merging relies on the same text form: it cuts the blocks out of finished pages, orders them by
 * line and passes them to the same page builder. The writer and the readers of a block therefore
 * share the marker strings, and a change to one side must be made on the other.
 */
#include "tools/frame_report.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "model/file_output.h"
#include "model/png.h"

using namespace orrelin;

namespace {

// The verdicts' names in the page: each section's class, and the words of the summary.
const char *const verdict_class[] = {"written", "equal", "differs", "updated", "failed"};
// Parallel to verdict_class: the same index must mean the same verdict in both, and verdict_count
// must match their length.
const char *const verdict_words[] = {"written", "equal", "differ", "golden written", "failed"};
constexpr int verdict_count = 5;

// The markers merge finds the sections by: each on a line of its own.
const char section_start[] = "<section class=\"";
// The newline is part of the marker, and report_merge uses sizeof on this array, so it must stay
// an array and not become a pointer.
const char section_end[] = "</section>\n";

// Three bytes become four digits; a last group of one or two bytes is padded with '='. The single
// byte 0x4D gives v = 0x4D0000, digits 19 and 16, and so "TQ==".
std::string base64(const std::vector<unsigned char> &bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        const unsigned v = (unsigned{bytes[i]} << 16) |
                           (left > 1 ? unsigned{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? unsigned{bytes[i + 2]} : 0);
        out.push_back(digits[(v >> 18) & 63]);
        out.push_back(digits[(v >> 12) & 63]);
        out.push_back(left > 1 ? digits[(v >> 6) & 63] : '=');
        out.push_back(left > 2 ? digits[v & 63] : '=');
    }
    return out;
}

// The name goes in unescaped, so it must be plain text, as the literals in report_section are. The
// result has no newline and so cannot contain a marker line.
std::string figure(const char *name, const std::vector<unsigned char> &png) {
    return std::string("<figure><img class=\"") + name + "\" alt=\"" + name +
           "\" src=\"data:image/png;base64," + base64(png) + "\"><figcaption>" + name +
           "</figcaption></figure>";
}

// Matches at position 0 only, with the closing quote included so that a longer class name cannot
// pass for a shorter one. A section from a merged page may carry another class and gives -1.
int verdict_of(const std::string &section) {
    for (int v = 0; v < verdict_count; v++)
        if (section.rfind(std::string(section_start) + verdict_class[v] + "\"", 0) == 0) return v;
    return -1;
}

// The line number a section carries in its data-line attribute; -1 without one.
long line_of(const std::string &section) {
    // The first match is the opening tag's attribute, ahead of any quoted text. The 11 is the
    // length of the searched string, and strtol stops at the closing quote.
    const size_t at = section.find("data-line=\"");
    if (at == std::string::npos) return -1;
    return std::strtol(section.c_str() + at + 11, nullptr, 10);
}

} // namespace

void report_thumbnail(const unsigned char *rgb, int width, int height,
                      std::vector<unsigned char> *png) {
    // For 1000 x 500, k = 6 gives a width of 166, still too wide, so k = 7 and the thumbnail is
    // 142 x 71; the 6 columns left over on the right are not drawn.
    int k = 1;
    while (width / k > REPORT_THUMBNAIL_WIDTH || height / k > REPORT_THUMBNAIL_HEIGHT) k++;
    // A very long, thin frame can have a side shorter than k, which would divide to 0; it is kept
    // at one pixel.
    const int w = width / k > 0 ? width / k : 1, h = height / k > 0 ? height / k : 1;
    std::vector<unsigned char> small(3 * static_cast<size_t>(w) * static_cast<size_t>(h));
    const unsigned n = static_cast<unsigned>(k * k);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) {
                unsigned sum = 0;
                // The bounds on both loops matter when a side was raised to one pixel: the block
                // then reaches past the frame's edge.
                for (int dy = 0; dy < k && y * k + dy < height; dy++)
                    for (int dx = 0; dx < k && x * k + dx < width; dx++)
                        sum += rgb[3 * (static_cast<size_t>(y * k + dy) * width + x * k + dx) + c];
                // Adding half of n rounds to nearest: with k = 6, n = 36 and a sum of 3618, (3618
                // + 18) / 36 gives 101, where plain division gives 100.
                small[3 * (static_cast<size_t>(y) * w + x) + c] =
                    static_cast<unsigned char>((sum + n / 2) / n);
            }
    // An empty vector is the sign of failure: report_section then leaves the thumbnail out.
    if (!png_encode_rgb(small.data(), w, h, png)) png->clear();
}

std::string report_escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and turn
            // into '?', which would spoil UTF-8 names. Newlines do become '?', so quoted text
            // cannot start a marker line.
            out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
        }
    }
    return out;
}

std::string report_section(int line, const std::string &text, const FrameJobResult *result) {
    std::string s = std::string(section_start) + verdict_class[result->verdict] +
                    "\" data-line=\"" + std::to_string(line) + "\">\n";
    s += "<h2>line " + std::to_string(line) + ": " + verdict_class[result->verdict] + "</h2>\n";
    s += "<p class=\"call\"><code>" + report_escaped(text) + "</code></p>\n";
    if (!result->line.empty())
        s += "<p class=\"message\">" + report_escaped(result->line) + "</p>\n";
    // Gathered first so that a result without pictures gets no empty div.
    std::string pictures;
    if (!result->golden_png.empty()) pictures += figure("golden", result->golden_png);
    if (!result->frame_png.empty()) pictures += figure("frame", result->frame_png);
    if (!result->mask_png.empty()) pictures += figure("difference", result->mask_png);
    if (!result->thumbnail_png.empty()) pictures += figure("thumbnail", result->thumbnail_png);
    if (!pictures.empty()) s += "<div class=\"pictures\">" + pictures + "</div>\n";
    return s + section_end;
}

std::string report_page(const std::string &title_html, const std::string &note_html,
                        const std::vector<std::string> &sections) {
    int counts[verdict_count] = {};
    for (const std::string &section : sections) {
        const int v = verdict_of(section);
        if (v >= 0) counts[v]++;
    }
    std::string summary = std::to_string(sections.size()) + " frames:";
    // Equal comes first, and the test for v == 1 depends on that to choose the space over the
    // comma: "5 frames: 3 equal, 1 differ, 0 golden written, 1 written, 0 failed".
    for (int v : {1, 2, 3, 0, 4})
        summary +=
            std::string(v == 1 ? " " : ", ") + std::to_string(counts[v]) + " " + verdict_words[v];
    // Nothing but the page itself and its data: pictures may load: no script, no other origin.
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "img-src data:; style-src 'unsafe-inline'\">\n<title>orrelin-frame: " +
                       title_html +
                       "</title>\n<style>\n"
                       "body { font-family: sans-serif; margin: 1em; }\n"
                       "section { border-top: 1px solid #ccc; padding: 0.5em 0; }\n"
                       "section.differs h2, section.failed h2 { color: #b00; }\n"
                       "h2 { font-size: 1em; margin: 0.2em 0; }\n"
                       ".pictures { display: flex; gap: 1em; align-items: flex-start; }\n"
                       "figure { margin: 0; } img { image-rendering: pixelated; }\n"
                       "</style>\n</head>\n<body>\n<h1>orrelin-frame: " +
                       title_html + "</h1>\n<p class=\"summary\">" + summary + "</p>\n";
    if (!note_html.empty()) page += "<p class=\"note\">" + note_html + "</p>\n";
    // Joined as they are: each section has to end in a newline, or the next one's marker would not
    // start a line.
    for (const std::string &section : sections) page += section;
    return page + "</body>\n</html>\n";
}

bool report_write(const char *path, const std::string &page, std::string *error) {
    return file_write_whole(path, page.data(), page.size(), error);
}

// All inputs are read before the output is written, so a bad page leaves an existing output as it
// was. A page given twice has its results counted twice.
bool report_merge(const char *out, const std::vector<std::string> &inputs, std::string *error) {
    std::vector<std::string> sections;
    std::string title;
    for (const std::string &input : inputs) {
        // Binary mode keeps line ends as written, which the markers' newlines are matched against.
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            *error = input + ": cannot be read";
            return false;
        }
        const std::string page((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (page.rfind("<!DOCTYPE html>\n", 0) != 0 ||
            page.find("<title>orrelin-frame: ") == std::string::npos) {
            *error = input + ": not a page of orrelin-frame --report";
            return false;
        }
        // The first page with a title names the merged one. The 19 is the length of the searched
        // heading text.
        if (title.empty()) {
            const size_t at = page.find("<h1>orrelin-frame: ") + 19;
            const size_t end = page.find("</h1>", at);
            title = page.substr(at, end - at); // as escaped in its page
        }
        size_t at = 0;
        while ((at = page.find(std::string("\n") + section_start, at)) != std::string::npos) {
            const size_t end = page.find(std::string("\n") + section_end, at);
            if (end == std::string::npos) {
                *error = input + ": a result is cut short";
                return false;
            }
            // Starts after the newline before the opening tag. The size of section_end counts its
            // terminating zero, which makes up for the newline matched before the closing tag.
            sections.push_back(page.substr(at + 1, end + sizeof section_end - at - 1));
            // The newline that ends this section also begins the next match, so the search resumes
            // at the closing marker and not after it.
            at = end;
        }
    }
    // Stable, so sections with the same line number stay in the order of the inputs; those without
    // a number sort first, as -1.
    std::stable_sort(
        sections.begin(), sections.end(),
        [](const std::string &a, const std::string &b) { return line_of(a) < line_of(b); });
    const std::string page =
        report_page(title, "merged from " + std::to_string(inputs.size()) + " pages", sections);
    return report_write(out, page, error);
}
