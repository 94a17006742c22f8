# stb's single-header PNG writer (Debian: libstb-dev) as one imported target, Orrelin::stb: the
# folder that holds stb_image_write.h and stb_image.h, and nothing to link (the decoder the
# project reads images with is the model library's own copy; only a Windows test probe reads its
# screenshots with this one);
# each user compiles the part of the implementation it needs. The folder is the one pkg-config's
# stb.pc names, or ORRELIN_STB_INCLUDE_DIR where there is no stb.pc (Windows, say). It holds only
# stb's headers, so a cross build may take the host's copy.
if(TARGET Orrelin::stb)
  return()
endif()
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(ORRELIN_STB_PC QUIET stb)
endif()
find_path(ORRELIN_STB_INCLUDE_DIR stb_image_write.h
  HINTS ${ORRELIN_STB_PC_INCLUDE_DIRS}
  PATH_SUFFIXES stb
  NO_CMAKE_FIND_ROOT_PATH
  DOC "Folder holding stb_image_write.h and stb_image.h")
if(NOT ORRELIN_STB_INCLUDE_DIR OR NOT EXISTS ${ORRELIN_STB_INCLUDE_DIR}/stb_image.h)
  message(FATAL_ERROR "stb's headers were not found (Debian: libstb-dev); set "
                      "ORRELIN_STB_INCLUDE_DIR to the folder holding stb_image_write.h and stb_image.h")
endif()
add_library(Orrelin::stb INTERFACE IMPORTED GLOBAL)
set_target_properties(Orrelin::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ORRELIN_STB_INCLUDE_DIR})
