include(CheckCXXSourceCompiles)

# Whether the compiler targets 32-bit x86, asked of the compiler itself so that a toolchain file,
# a CMAKE_CXX_COMPILER of another triple or a -m32 in CMAKE_CXX_FLAGS are all recognised.
function(orrelin_target_is_x86_32 result)
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  check_cxx_source_compiles([[
#if !defined(__i386__) && !defined(_M_IX86)
#error not 32-bit x86
#endif
int orrelin_probe;
]] ORRELIN_TARGET_X86_32)
  set(${result} ${ORRELIN_TARGET_X86_32} PARENT_SCOPE)
endfunction()

# Frames are exact to the bit: every float operation rounds to single precision in the written
# order. No fused multiply-adds, no fast-math, no host-specific instruction sets. Set for every
# target defined from here on in this folder and below, and for none outside the project.
#
# 32-bit x86 evaluates floats on the x87 stack in extended precision unless told otherwise, which
# rounds differently; there the float math goes to SSE2 registers, as on x86-64. Every processor
# since the Pentium 4 and the Athlon 64 has SSE2. math/convert.h refuses any other evaluation.
function(orrelin_exact_floats)
  orrelin_target_is_x86_32(x86_32)
  if(MSVC)
    add_compile_options(/fp:precise)
    if(x86_32)
      add_compile_options(/arch:SSE2)
    endif()
  else()
    add_compile_options(-ffp-contract=off -fno-fast-math)
    if(x86_32)
      add_compile_options(-msse2 -mfpmath=sse)
    endif()
  endif()
  if(x86_32)
    message(STATUS "Orrelin: a 32-bit x86 target; float math in SSE2 registers")
  endif()
endfunction()

function(orrelin_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()
