# Project-wide helpers: warnings, programs, tests and fuzz targets.

set(LUMORA_WARNINGS -Wall -Wextra -Wno-unused-parameter)

include(${CMAKE_CURRENT_LIST_DIR}/AppResources.cmake)

if(LUMORA_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(LUMORA_FUZZ AND NOT WIN32)
  # Libraries get the coverage hooks and sanitizers too, or the fuzzers
  # would be blind inside the code they exist to test.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Unicode Win32 entry points everywhere; Windows 7 is the oldest target.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
endif()

# lumora_library(name [PORTABLE] SOURCES ... [LIBS ...])
# A PORTABLE library builds in every preset; the others only for Windows.
function(lumora_library name)
  cmake_parse_arguments(A "PORTABLE" "" "SOURCES;LIBS" ${ARGN})
  if(NOT A_PORTABLE AND NOT WIN32)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${LUMORA_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# lumora_program(name [CONSOLE] [OUTPUT_NAME n] [SUFFIX s] SOURCES ... [LIBS ...]
#                [DESCRIPTION text] [EXECUTION_LEVEL level] [NO_APP_RESOURCES] [NO_APP_ICON])
# A Windows GUI program (or console program) built for win64 and win32.
# Programs are shipped: the build checks that they import only system DLLs.
# Every program carries the shared manifest, version information and icon
# (cmake/AppResources.cmake) unless it says NO_APP_RESOURCES.
function(lumora_program name)
  cmake_parse_arguments(A "CONSOLE;NO_APP_RESOURCES;NO_APP_ICON" "OUTPUT_NAME;SUFFIX;DESCRIPTION;EXECUTION_LEVEL" "SOURCES;LIBS" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  if(A_CONSOLE)
    add_executable(${name} ${A_SOURCES})
  else()
    add_executable(${name} WIN32 ${A_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${LUMORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # Every program starts at wWinMain (or wmain): Unicode command lines.
  target_link_options(${name} PRIVATE -municode)
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  if(A_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${A_SUFFIX})
  endif()
  if(NOT A_NO_APP_RESOURCES)
    set(_file ${name})
    if(A_OUTPUT_NAME)
      set(_file ${A_OUTPUT_NAME})
    endif()
    if(A_SUFFIX)
      string(APPEND _file ${A_SUFFIX})
    else()
      string(APPEND _file .exe)
    endif()
    set(_description ${name})
    if(A_DESCRIPTION)
      set(_description ${A_DESCRIPTION})
    endif()
    set(_icon_flag)
    if(A_NO_APP_ICON)
      set(_icon_flag NO_ICON)
    endif()
    lumora_app_resources(${name} FILE_NAME ${_file} DESCRIPTION "${_description}"
      EXECUTION_LEVEL "${A_EXECUTION_LEVEL}" ${_icon_flag} SOURCES ${A_SOURCES})
  endif()
  set_property(GLOBAL APPEND PROPERTY LUMORA_SHIPPED_PROGRAMS ${name})
endfunction()

# lumora_test(name [PORTABLE] [GUI] SOURCES ... [LIBS ...])
# A GoogleTest program. PORTABLE tests run natively and again under Wine in
# the win64 build; the others only under Wine. Each TEST is its own ctest.
# Every test has the portable helpers of tests/support (testsupport/TestData.h,
# testsupport/Wait.h).
# GUI tests share the one screen, so they never run at the same time.
function(lumora_test name)
  cmake_parse_arguments(A "PORTABLE;GUI" "" "SOURCES;LIBS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  if(NOT A_PORTABLE AND NOT WIN32)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${LUMORA_WARNINGS})
  # The portable test helpers (tests/support) come with every test; the
  # Windows ones (testsupport) are named in LIBS where they are used.
  target_link_libraries(${name} PRIVATE ${A_LIBS} testsupport_portable GTest::gtest_main)
  set(_props TIMEOUT 180)
  if(A_GUI)
    list(APPEND _props RESOURCE_LOCK desktop)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST PROPERTIES ${_props})
endfunction()

# lumora_fuzzer(name SOURCES ... [LIBS ...])
# A libFuzzer target with AddressSanitizer and UBSan (the "fuzz" preset).
function(lumora_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT LUMORA_FUZZ OR WIN32)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()
