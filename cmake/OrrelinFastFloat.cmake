# fast_float (Debian: libfast-float-dev), the header-only reader behind model/decimal.cpp:
# ORRELIN_FAST_FLOAT_INCLUDE_DIR is the folder that holds fast_float.h and the headers beside it,
# and there is nothing to link. The folder holds fast_float's headers only, so a cross build may
# take the host's copy, and the WebAssembly build gets it without the rest of /usr/include, whose
# C library headers are not emscripten's.
# emscripten's toolchain searches no system prefix but /, and fast_float has no pkg-config file to
# name its folder, so the usual prefixes are named here, searched last.
find_path(ORRELIN_FAST_FLOAT_INCLUDE_DIR fast_float.h
  PATHS /usr/local/include /usr/include
  PATH_SUFFIXES fast_float
  NO_CMAKE_FIND_ROOT_PATH
  DOC "Folder holding fast_float.h and parse_number.h (Debian: /usr/include/fast_float)")
if(NOT ORRELIN_FAST_FLOAT_INCLUDE_DIR OR NOT EXISTS ${ORRELIN_FAST_FLOAT_INCLUDE_DIR}/parse_number.h)
  message(FATAL_ERROR "fast_float's headers were not found (Debian: libfast-float-dev, installed "
                      "by scripts/install-deps.sh build); set ORRELIN_FAST_FLOAT_INCLUDE_DIR to "
                      "the folder holding fast_float.h and parse_number.h")
endif()
