#pragma once

// ORRELIN_CHECK, a fatal check that stays in every build type.

namespace orrelin {

// A fatal check that stays in every build type: on failure it reports the expression, the source
// file's name (without its folders) and the line on stderr and ends the program.
[[noreturn]] void check_failed(const char *expression, const char *file, int line);

#define ORRELIN_CHECK(expression)                                                                  \
    ((expression) ? static_cast<void>(0) : ::orrelin::check_failed(#expression, __FILE__, __LINE__))

} // namespace orrelin
