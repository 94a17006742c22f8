#pragma once

// orrelin-frame --batch LIST: each line of LIST one call's options, every frame drawn on a pool of
// threads made once, several at a time, the results told in the list's order.

#include <string>
#include <vector>

#include "model/frame_compare.h"

struct BatchOptions {
    std::string list;
    std::string report; // --report FILE.html; empty for none
    int jobs = 0;       // frames at a time; 0: one per processor
    int shard = 1, shards = 1;
    bool update = false;
    bool tolerance_given = false;
    orrelin::FrameTolerance tolerance;
};

// The largest list read: 64 MiB.
constexpr size_t BATCH_MAX_LIST_BYTES = size_t{1} << 26;

// The words of one line as a shell reads simple words: blanks (space, tab) part them; '...'
// keeps everything up to the next ' as it is; "..." too, but for \" \\ \$ and \` (the second
// character kept); outside quotes a backslash keeps the next character; a # that starts a word
// comments out the rest. Nothing is expanded. False, with *error, for a quote left open or a
// backslash at the end.
bool batch_split_words(const std::string &line, std::vector<std::string> *words,
                       std::string *error);

// --shard K/N: whole numbers, 1 <= K <= N <= 1000000.
bool batch_parse_shard(const char *text, int *shard, int *shards, std::string *error);

// Reads the words after the program's name when they hold --batch. Returns -1 to go on, otherwise
// the exit status with one line in *message.
int batch_options_parse(const std::vector<std::string> &args, BatchOptions *options,
                        std::string *message);

// Runs the list: one line on standard output for each call of the share, in the list's order,
// then a summary line; warnings on standard error. Returns the exit status: 2 if a line is bad,
// else 1 if a file could not be read or written, else 3 if a frame differs, else 0.
int batch_run(const BatchOptions *options);
