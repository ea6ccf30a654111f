# GoogleTest from Debian's source tree, built with the project's compiler.
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
if(LUMORA_WHOLE_PROGRAM)
  # Only tests link it: machine code only (cmake/Lumora.cmake).
  foreach(_gtest_target gtest gtest_main gmock gmock_main)
    if(TARGET ${_gtest_target})
      target_compile_options(${_gtest_target} PRIVATE -fno-lto)
    endif()
  endforeach()
endif()
include(GoogleTest)
