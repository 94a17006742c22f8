# The demo in more Wayland sessions than sway's (included by CMakeLists.txt, where the sway
# definitions are set): the start script under sway, weston, and a compositor lacking globals.

# scripts/start-demo.sh, the end of the README's run command, under a headless sway.
add_executable(orrelin_start_demo_tests start_demo_test.cpp)
target_link_libraries(orrelin_start_demo_tests PRIVATE GTest::gtest GTest::gtest_main)
target_include_directories(orrelin_start_demo_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(orrelin_start_demo_tests PRIVATE ${orrelin_sway_definitions}
  ORRELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORRELIN_DEMO="$<TARGET_FILE:orrelin>")
add_dependencies(orrelin_start_demo_tests orrelin)
orrelin_warnings(orrelin_start_demo_tests)
gtest_discover_tests(orrelin_start_demo_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e
  TIMEOUT 120)


# The demo on weston (Debian: weston), headless and nested in a headless sway for its keys, the
# screenshots through weston's own protocol.
foreach(tool weston weston-debug)
  string(TOUPPER ${tool} upper)
  string(REPLACE "-" "_" upper ${upper})
  find_program(ORRELIN_${upper}_PROGRAM ${tool})
  if(NOT ORRELIN_${upper}_PROGRAM)
    set(ORRELIN_${upper}_PROGRAM "")
  endif()
endforeach()
orrelin_wayland_protocols(orrelin_test_weston_screenshooter
  ${CMAKE_CURRENT_SOURCE_DIR}/weston-screenshooter.xml)
add_executable(orrelin_weston_tests weston_demo_test.cpp)
target_link_libraries(orrelin_weston_tests PRIVATE orrelin_test_weston_screenshooter
  GTest::gtest GTest::gtest_main)
target_include_directories(orrelin_weston_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(orrelin_weston_tests PRIVATE ${orrelin_sway_definitions}
  ORRELIN_WESTON="${ORRELIN_WESTON_PROGRAM}" ORRELIN_WESTON_DEBUG="${ORRELIN_WESTON_DEBUG_PROGRAM}"
  ORRELIN_DEMO="$<TARGET_FILE:orrelin>" ORRELIN_FRAME="$<TARGET_FILE:orrelin-frame>")
add_dependencies(orrelin_weston_tests orrelin orrelin-frame)
orrelin_warnings(orrelin_weston_tests)
gtest_discover_tests(orrelin_weston_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 120)

# A compositor of the tests' own that offers only the globals a test names (libwayland-server,
# its xdg_wm_base from the xdg-shell protocol), and the demo on it: what it says when a window's
# needs are missing, on Wayland alone and when it may choose X11 (an Xvfb of the test's own,
# skipped without one).
pkg_check_modules(orrelin_wayland_server IMPORTED_TARGET wayland-server)
find_package(X11)
find_program(ORRELIN_XVFB_PROGRAM Xvfb)
if(NOT orrelin_wayland_server_FOUND OR NOT TARGET X11::Xtst)
  message(WARNING "libwayland-server or libXtst not found: the bare compositor's tests are left "
                  "out (scripts/install-deps.sh wayland x11 installs them)")
  return()
endif()
set(orrelin_bare_generated ${CMAKE_CURRENT_BINARY_DIR}/bare_compositor_protocols)
set(orrelin_bare_xdg_shell ${ORRELIN_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
add_custom_command(
  OUTPUT ${orrelin_bare_generated}/xdg-shell-server-protocol.h
         ${orrelin_bare_generated}/xdg-shell-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${orrelin_bare_generated}
  COMMAND ${orrelin_wayland_scanner} server-header ${orrelin_bare_xdg_shell}
          ${orrelin_bare_generated}/xdg-shell-server-protocol.h
  COMMAND ${orrelin_wayland_scanner} private-code ${orrelin_bare_xdg_shell}
          ${orrelin_bare_generated}/xdg-shell-protocol.c
  DEPENDS ${orrelin_bare_xdg_shell} VERBATIM)
add_executable(orrelin_bare_compositor bare_compositor.cpp
  ${orrelin_bare_generated}/xdg-shell-server-protocol.h ${orrelin_bare_generated}/xdg-shell-protocol.c)
target_include_directories(orrelin_bare_compositor PRIVATE ${orrelin_bare_generated})
target_link_libraries(orrelin_bare_compositor PRIVATE PkgConfig::orrelin_wayland_server)
orrelin_warnings(orrelin_bare_compositor)

if(ORRELIN_XVFB_PROGRAM)
  set(orrelin_bare_xvfb ${ORRELIN_XVFB_PROGRAM})
else()
  set(orrelin_bare_xvfb "")
endif()
add_executable(orrelin_bare_compositor_tests bare_compositor_test.cpp x_helpers.cpp)
target_link_libraries(orrelin_bare_compositor_tests PRIVATE X11::X11 X11::Xtst Orrelin::scene
  GTest::gtest GTest::gtest_main)
target_include_directories(orrelin_bare_compositor_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(orrelin_bare_compositor_tests PRIVATE
  ORRELIN_BARE_COMPOSITOR="$<TARGET_FILE:orrelin_bare_compositor>"
  ORRELIN_DEMO="$<TARGET_FILE:orrelin>" ORRELIN_XVFB="${orrelin_bare_xvfb}" ORRELIN_XTIGERVNC="")
add_dependencies(orrelin_bare_compositor_tests orrelin orrelin_bare_compositor)
orrelin_warnings(orrelin_bare_compositor_tests)
gtest_discover_tests(orrelin_bare_compositor_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e
  TIMEOUT 120)
