# Frames are exact to the bit: every float operation rounds to single precision in the written
# order. No fused multiply-adds, no fast-math, no host-specific instruction sets. PUBLIC, because
# inline helpers in the headers (lerp and friends) are compiled into every user of the core.
function(orrelin_exact_floats target)
  if(MSVC)
    target_compile_options(${target} PUBLIC /fp:precise)
  else()
    target_compile_options(${target} PUBLIC -ffp-contract=off -fno-fast-math)
  endif()
endfunction()

function(orrelin_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()
