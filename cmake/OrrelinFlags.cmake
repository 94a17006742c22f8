# Frames are exact to the bit: every float operation rounds to single precision in the written
# order. No fused multiply-adds, no fast-math, no host-specific instruction sets. Set for every
# target defined from here on in this folder and below, and for none outside the project.
function(orrelin_exact_floats)
  if(MSVC)
    add_compile_options(/fp:precise)
  else()
    add_compile_options(-ffp-contract=off -fno-fast-math)
  endif()
endfunction()

function(orrelin_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()
