# The Wayland screen's libraries (Debian: libwayland-dev, libxkbcommon-dev) and its protocols, made
# into C by wayland-scanner at build time.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::orrelin_wayland)
  pkg_check_modules(orrelin_wayland IMPORTED_TARGET wayland-client xkbcommon)
endif()
pkg_check_modules(orrelin_wayland_data wayland-protocols wayland-scanner)
if(NOT orrelin_wayland_FOUND OR NOT orrelin_wayland_data_FOUND)
  message(FATAL_ERROR "The Linux screen needs Wayland too (Debian: libwayland-dev "
                      "wayland-protocols libxkbcommon-dev; scripts/install-deps.sh wayland)")
endif()
pkg_get_variable(orrelin_wayland_scanner wayland-scanner wayland_scanner)
pkg_get_variable(ORRELIN_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
enable_language(C)

# orrelin_wayland_protocols(<target> <xml>...): a static library of the protocols' client code,
# its headers (<name>-client-protocol.h) on the include path of what links it.
function(orrelin_wayland_protocols target)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(sources)
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WE)
    set(header ${generated}/${name}-client-protocol.h)
    set(code ${generated}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${orrelin_wayland_scanner} client-header ${xml} ${header}
      COMMAND ${orrelin_wayland_scanner} private-code ${xml} ${code}
      DEPENDS ${xml} VERBATIM)
    list(APPEND sources ${header} ${code})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${generated})
  target_link_libraries(${target} PUBLIC PkgConfig::orrelin_wayland)
endfunction()
