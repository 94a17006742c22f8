# WebAssembly with emscripten. The page's program (the demo) runs in a browser; every other
# program (orrelin-frame, the tests) runs under node with the real file system, so that it reads
# and writes files as the native build does and ctest can run it.
#
# The float rules are the same as on every build: wasm's f32 and f64 operations round as IEEE
# single and double precision and clang emits no fused multiply-add for them. sin, cos and tan
# come from emscripten's C library (musl's), sqrt is the wasm instruction, correctly rounded.
#
# No threads: a build without -pthread has no std::thread, so a device draws on its caller's
# thread whatever device_set_threads asks (raster/threads/device_threads.cpp).

# Programs that run under node: synchronous start-up (node's fetch cannot load a file path),
# node's own file system, the exit status of main as the process's, and a heap that grows.
set(orrelin_node_link_options
  -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB)
# A program marked ORRELIN_BROWSER_PROGRAM sets its own (demo/CMakeLists.txt).
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:ORRELIN_BROWSER_PROGRAM>>>:${orrelin_node_link_options}>")

# emscripten's link step runs its JavaScript optimiser on node, which needs Debian's acorn module.
# A node that is not Debian's, first on the PATH, finds it only where NODE_PATH says, so the build
# says it for every compile and link unless the environment already does.
if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs/acorn)
  set(orrelin_node_path ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${orrelin_node_path})
  set(CMAKE_CXX_LINKER_LAUNCHER ${orrelin_node_path})
endif()

# emcmake names node with --experimental-wasm-threads as the program runner; node 20 refuses the
# flag, and these programs have no threads. Every target defined after this runs on plain node.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(REMOVE_ITEM CMAKE_CROSSCOMPILING_EMULATOR --experimental-wasm-threads)
else()
  find_program(ORRELIN_NODE_PROGRAM node REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORRELIN_NODE_PROGRAM})
endif()
