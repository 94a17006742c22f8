#pragma once

// The --report page of a --batch run: one self-contained HTML file, its pictures in it as data:
// URIs (PNG, base64), so it can be moved, mailed or kept as a CI artifact whole. Each result is one
// <section> of its own lines, so the pages of a run's shares merge into one.

#include <string>
#include <vector>

#include "tools/frame_job.h"

// The largest thumbnail, in pixels on each side; a frame is shrunk by a whole factor to fit.
constexpr int REPORT_THUMBNAIL_WIDTH = 160;
constexpr int REPORT_THUMBNAIL_HEIGHT = 120;

// A PNG of the frame's RGB triples shrunk by the smallest whole factor k that fits the thumbnail
// box, each pixel the rounded average of its k x k block. Empty if the encoder fails.
void report_thumbnail(const unsigned char *rgb, int width, int height,
                      std::vector<unsigned char> *png);

// Text made safe inside an HTML element or a quoted attribute: & < > " ' as entities, control
// characters as '?'.
std::string report_escaped(const std::string &text);

// One result's section: the list's line number and text, the verdict and its line, and the
// pictures the result holds (golden, frame and difference side by side, or a thumbnail).
std::string report_section(int line, const std::string &text, const FrameJobResult *result);

// The whole page around the sections, in the order given, with a count of each verdict;
// title_html (escaped already) names what was run, note_html (the same) says which share of it.
std::string report_page(const std::string &title_html, const std::string &note_html,
                        const std::vector<std::string> &sections);

// Writes the page whole (file_write_whole). False, with one line in *error, on failure.
bool report_write(const char *path, const std::string &page, std::string *error);

// Merges the pages at inputs (a run's shares) into one at out, their sections ordered by line.
// False, with one line in *error, when one cannot be read, is not such a page, or out cannot be
// written.
bool report_merge(const char *out, const std::vector<std::string> &inputs, std::string *error);
