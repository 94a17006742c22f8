# GoogleTest for a build whose target has none installed (a cross build: Debian packages no
# GoogleTest for another processor's sysroot). Read before the project's first project() call,
#   -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES=cmake/OrrelinGTestFromSource.cmake   (the cross presets do)
# it answers find_package(GTest) by building GoogleTest from the sources Debian's libgtest-dev
# installs, with the build's own compiler, as tests/win32/backend does for Windows. Every other
# find_package goes the usual way.
set(ORRELIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

macro(orrelin_gtest_from_source method package_name)
  if("${package_name}" STREQUAL "GTest")
    if(NOT TARGET GTest::gtest)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
      if(EMSCRIPTEN)
        # WebAssembly without threads: -pthread on GoogleTest would make the whole program a
        # threaded one, which the browser build is not.
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
      endif()
      add_subdirectory(${ORRELIN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      # Its code is not ours: its warnings do not fail our build.
      set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    endif()
    set(GTest_FOUND TRUE)
  endif()
endmacro()

cmake_language(SET_DEPENDENCY_PROVIDER orrelin_gtest_from_source SUPPORTED_METHODS FIND_PACKAGE)
