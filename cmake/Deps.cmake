# Third-party libraries, built from Debian's source packages by scripts/setup
# into LUMORA_DEPS/<triple> for the Windows builds: zlib without gzip
# (ZLIB::ZLIB, every function in a section of its own, so that the loader
# carries its inflate alone), libjpeg-turbo and libmpg123. The native build
# takes the host's zlib.

if(NOT WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
endif()

if(WIN32)
  set(LUMORA_DEPS /opt/lumora CACHE PATH "where scripts/setup put the built dependencies")
  set(_deps ${LUMORA_DEPS}/${MINGW_TRIPLE})
  foreach(_lib libjpeg.a libmpg123.a libzstream.a)
    if(NOT EXISTS ${_deps}/lib/${_lib})
      message(FATAL_ERROR "${_lib} for ${MINGW_TRIPLE} is missing under ${_deps}: run scripts/setup")
    endif()
  endforeach()
  add_library(ZLIB::ZLIB STATIC IMPORTED GLOBAL)
  set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${_deps}/lib/libzstream.a
                                              INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include/zstream)
  add_library(deps::jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(deps::jpeg PROPERTIES IMPORTED_LOCATION ${_deps}/lib/libjpeg.a
                                              INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include)
  add_library(deps::mpg123 STATIC IMPORTED GLOBAL)
  set_target_properties(deps::mpg123 PROPERTIES IMPORTED_LOCATION ${_deps}/lib/libmpg123.a
                                                INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include
                                                INTERFACE_LINK_LIBRARIES shlwapi)
endif()
