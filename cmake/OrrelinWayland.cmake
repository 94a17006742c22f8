# The Wayland screen's libraries (Debian: libwayland-dev, libxkbcommon-dev) and its protocols:
# xdg-shell and xdg-decoration from wayland-protocols, made into C by wayland-scanner at build
# time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(orrelin_wayland IMPORTED_TARGET wayland-client xkbcommon)
pkg_check_modules(orrelin_wayland_data wayland-protocols wayland-scanner)
if(NOT orrelin_wayland_FOUND OR NOT orrelin_wayland_data_FOUND)
  message(FATAL_ERROR "The Linux screen needs Wayland too (Debian: libwayland-dev "
                      "wayland-protocols libxkbcommon-dev; scripts/install-deps.sh wayland)")
endif()
pkg_get_variable(orrelin_wayland_scanner wayland-scanner wayland_scanner)
pkg_get_variable(orrelin_wayland_protocols_dir wayland-protocols pkgdatadir)

enable_language(C)
set(orrelin_wayland_generated ${PROJECT_BINARY_DIR}/wayland)
set(orrelin_wayland_code)
foreach(protocol stable/xdg-shell/xdg-shell unstable/xdg-decoration/xdg-decoration-unstable-v1)
  get_filename_component(name ${protocol} NAME)
  set(xml ${orrelin_wayland_protocols_dir}/${protocol}.xml)
  set(header ${orrelin_wayland_generated}/${name}-client-protocol.h)
  set(code ${orrelin_wayland_generated}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${orrelin_wayland_generated}
    COMMAND ${orrelin_wayland_scanner} client-header ${xml} ${header}
    COMMAND ${orrelin_wayland_scanner} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  list(APPEND orrelin_wayland_code ${header} ${code})
endforeach()
add_library(orrelin_wayland_protocols STATIC ${orrelin_wayland_code})
target_include_directories(orrelin_wayland_protocols PUBLIC ${orrelin_wayland_generated})
target_link_libraries(orrelin_wayland_protocols PUBLIC PkgConfig::orrelin_wayland)
