# Third-party libraries: zlib from Debian's mingw package (or the host's for
# the native build); libjpeg-turbo and libmpg123 built from Debian's source
# packages by scripts/setup into LUMORA_DEPS/<triple>.

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

if(WIN32)
  set(LUMORA_DEPS /opt/lumora CACHE PATH "where scripts/setup put the built dependencies")
  set(_deps ${LUMORA_DEPS}/${MINGW_TRIPLE})
  if(NOT EXISTS ${_deps}/lib/libjpeg.a OR NOT EXISTS ${_deps}/lib/libmpg123.a)
    message(FATAL_ERROR "libjpeg/libmpg123 for ${MINGW_TRIPLE} are missing under ${_deps}: run scripts/setup")
  endif()
  add_library(deps::jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(deps::jpeg PROPERTIES IMPORTED_LOCATION ${_deps}/lib/libjpeg.a
                                              INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include)
  add_library(deps::mpg123 STATIC IMPORTED GLOBAL)
  set_target_properties(deps::mpg123 PROPERTIES IMPORTED_LOCATION ${_deps}/lib/libmpg123.a
                                                INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include
                                                INTERFACE_LINK_LIBRARIES shlwapi)
  # zlib's inflate alone, built for size from Debian's zlib source (the
  # loader); the full zlib stands in where scripts/setup has not built it yet.
  add_library(deps::inflate INTERFACE IMPORTED GLOBAL)
  if(EXISTS ${_deps}/lib/libzinflate.a)
    set_target_properties(deps::inflate PROPERTIES INTERFACE_LINK_LIBRARIES ${_deps}/lib/libzinflate.a
                                                   INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include/zinflate)
  else()
    message(WARNING "${_deps}/lib/libzinflate.a is missing (run scripts/setup): the loader links the full zlib")
    set_target_properties(deps::inflate PROPERTIES INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  endif()
endif()
