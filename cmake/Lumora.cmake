# Project-wide helpers: warnings, programs, tests and fuzz targets.

set(LUMORA_WARNINGS -Wall -Wextra -Wno-unused-parameter)

include(${CMAKE_CURRENT_LIST_DIR}/AppResources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/DelayLoad.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PackedPrograms.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CxxrtLinkCheck.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnwindGc.cmake)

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
  # What a user downloads is built for shipping: optimised for size unless a
  # library says it is measured for speed (lumora_optimize_for_speed), every
  # function and datum in a section of its own so that the linker can drop
  # what no program reaches, and no debugging information or symbols in any
  # executable (the static C++ run-time would otherwise bring megabytes of
  # its own). On x64 the linker's default script would keep every function
  # that has unwind data; cmake/UnwindGc.cmake links with a script that
  # does not. The 32-bit build keeps every function that has DWARF unwind
  # data: there what a program carries is decided by the object files it
  # pulls in, so a rarely needed part that drags a large library in belongs
  # in a file of its own. The test programs are built the same way: the
  # same code is tested, and they link and load faster.
  set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    # A shipped 64-bit program is optimized as a whole when it is linked
    # (lumora_shipped): each object file holds the compiler's intermediate
    # code beside its machine code, which every other link (the tests) uses
    # as before (-fno-lto); the tests' own files hold machine code only. The
    # link runs in one partition: when the whole-program optimizer splits a
    # program, this compiler fails on the inline functions it shares between
    # the parts.
    set(LUMORA_WHOLE_PROGRAM ON)
    add_compile_options(-flto -ffat-lto-objects)
    add_link_options(-fno-lto)
  endif()
  if(LUMORA_DEBUG_FILES)
    add_compile_options(-g)
  else()
    add_link_options(-s)
  endif()
endif()

# lumora_shipped(target)
# Registers a program or DLL that a user gets (import check, size report).
# With LUMORA_DEBUG_FILES its debugging information goes into NAME.debug
# beside it, and the program itself is stripped and names that file.
function(lumora_shipped target)
  set_property(GLOBAL APPEND PROPERTY LUMORA_SHIPPED_PROGRAMS ${target})
  # A program that ends in std::terminate has no console to write to: the
  # run-time's verbose handler (it names the exception, with a C++ name
  # demangler of 45 KB) would print to nowhere. Plain abort stands in for it.
  set(_u "")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_u "_")
  endif()
  target_link_options(${target} PRIVATE "LINKER:--defsym,${_u}_ZN9__gnu_cxx27__verbose_terminate_handlerEv=${_u}abort")
  lumora_check_cxxrt_link(${target})
  if(LUMORA_WHOLE_PROGRAM)
    target_link_options(${target} PRIVATE -flto -flto-partition=one)
  endif()
  if(LUMORA_UNWIND_GC_SCRIPT)
    # The entries of functions the linker dropped leave the exception table,
    # and the table is checked (cmake/UnwindGc.cmake).
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/unwind-table $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
  if(LUMORA_DEBUG_FILES)
    set(_objcopy ${MINGW_TRIPLE}-objcopy)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${_objcopy} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${_objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

# lumora_link_cxxrt(target)
# Links our own parts of the C++ run-time (platform/cxxrt: the standard
# exception classes and what the run-time's error classes call) into a
# Windows program, DLL or test program, in place of the run-time's.
function(lumora_link_cxxrt target)
  if(WIN32)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:lumora_cxxrt>)
  endif()
endfunction()

# lumora_optimize_for_speed(target...)
# For the code whose speed a benchmark measures (the show renderer and its
# transitions, the compressor, the decoder, the media file codec): optimised
# for speed in place of size, in every program that links it.
function(lumora_optimize_for_speed)
  if(NOT WIN32)
    return()
  endif()
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -O3)
      # A precompiled header is used only with the optimisation it was made
      # with: these libraries get the speed-built copy of theirs.
      get_target_property(_pch ${t} PRECOMPILE_HEADERS_REUSE_FROM)
      if(_pch MATCHES "^lumora_pch_(.*)$")
        lumora_pch_target(${CMAKE_MATCH_1}_speed)
        set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM lumora_pch_${CMAKE_MATCH_1}_speed)
        add_dependencies(${t} lumora_pch_${CMAKE_MATCH_1}_speed)
      endif()
    endif()
  endforeach()
endfunction()

# Precompiled headers. Nearly every source file parses the same standard
# headers, every test file GoogleTest's, and the Windows code <windows.h>:
# parsing them once per kind saves most of the build's time. Each kind is one
# small target whose header the libraries and tests reuse. Only headers that
# define no macros of their own go into the portable kinds, so a file sees no
# name it would not see without them.
set(LUMORA_PCH_STD <algorithm> <array> <chrono> <cstdint> <cstring> <functional>
    <map> <memory> <optional> <span> <string> <string_view> <utility> <vector>)
# The tests' own: the shipped code keeps away from the C++ file system and
# stream libraries (they bring the whole locale machinery into a program), so
# a library file that needs them must say so itself.
set(LUMORA_PCH_TEST_STD <filesystem> <fstream>)

# lumora_pch_target(KIND) makes the precompiled-header target of a kind: lib,
# winlib, test or wintest, each also with "_speed" (built as the libraries
# optimised for speed are).
function(lumora_pch_target kind)
  set(_base lumora_pch_${kind})
  if(TARGET ${_base})
    return()
  endif()
  set(_headers ${LUMORA_PCH_STD})
  if(kind MATCHES "^win")
    list(APPEND _headers <windows.h>)
  endif()
  set(_src ${CMAKE_BINARY_DIR}/pch/${_base}.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "// The precompiled headers' own translation unit.\n")
  endif()
  add_library(${_base} STATIC ${_src})
  target_compile_options(${_base} PRIVATE ${LUMORA_WARNINGS})
  if(kind MATCHES "_speed$")
    target_compile_options(${_base} PRIVATE -O3)
  endif()
  if(kind MATCHES "test")
    list(APPEND _headers ${LUMORA_PCH_TEST_STD} <gtest/gtest.h>)
    target_link_libraries(${_base} PRIVATE GTest::gtest)
    if(LUMORA_WHOLE_PROGRAM)
      target_compile_options(${_base} PRIVATE -fno-lto)
    endif()
  endif()
  target_precompile_headers(${_base} PRIVATE ${_headers})
endfunction()

# lumora_pch_for(target KIND) with KIND one of lib, winlib, test, wintest.
function(lumora_pch_for target kind)
  lumora_pch_target(${kind})
  target_precompile_headers(${target} REUSE_FROM lumora_pch_${kind})
endfunction()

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
  if(A_PORTABLE)
    lumora_pch_for(${name} lib)
  else()
    lumora_pch_for(${name} winlib)
  endif()
endfunction()

# lumora_program(name EXECUTION_LEVEL level [CONSOLE] [OUTPUT_NAME n] [SUFFIX s]
#                SOURCES ... [LIBS ...] [DESCRIPTION text] [NO_APP_ICON] [NO_EXCEPTIONS]
#                [NO_SIDE_BY_SIDE])
# A Windows GUI program (or console program) built for win64 and win32.
# Programs are shipped: the build checks what they import and the execution
# level their manifest declares (scripts/check-imports, scripts/check-levels,
# which hold the table of every shipped program). Every program carries the
# shared manifest, version information and icon (cmake/AppResources.cmake);
# EXECUTION_LEVEL is required, so that no program leaves its rights to the
# system's guess. A program built without C++ exceptions says NO_EXCEPTIONS:
# it needs no exception classes. NO_SIDE_BY_SIDE: its manifest binds no
# side-by-side assembly (cmake/AppResources.cmake).
function(lumora_program name)
  cmake_parse_arguments(A "CONSOLE;NO_APP_ICON;NO_EXCEPTIONS;NO_SIDE_BY_SIDE" "OUTPUT_NAME;SUFFIX;DESCRIPTION;EXECUTION_LEVEL" "SOURCES;LIBS" ${ARGN})
  if(NOT A_EXECUTION_LEVEL)
    message(FATAL_ERROR "lumora_program(${name}): say the EXECUTION_LEVEL the program runs with")
  endif()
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
  if(NOT A_NO_EXCEPTIONS)
    lumora_link_cxxrt(${name})
  endif()
  # Every program starts at wWinMain (or wmain): Unicode command lines.
  target_link_options(${name} PRIVATE -municode)
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  if(A_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${A_SUFFIX})
  endif()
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
  set(_flags)
  if(A_NO_APP_ICON)
    list(APPEND _flags NO_ICON)
  endif()
  if(A_NO_SIDE_BY_SIDE)
    list(APPEND _flags NO_SIDE_BY_SIDE)
  endif()
  lumora_app_resources(${name} FILE_NAME ${_file} DESCRIPTION "${_description}"
    EXECUTION_LEVEL "${A_EXECUTION_LEVEL}" ${_flags} SOURCES ${A_SOURCES})
  lumora_shipped(${name})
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
  if(LUMORA_WHOLE_PROGRAM)
    # A test's own code goes into no shipped program: machine code only.
    target_compile_options(${name} PRIVATE -fno-lto)
  endif()
  # The portable test helpers (tests/support) come with every test; the
  # Windows ones (testsupport) are named in LIBS where they are used.
  target_link_libraries(${name} PRIVATE ${A_LIBS} testsupport_portable GTest::gtest_main)
  lumora_link_cxxrt(${name})
  if(A_PORTABLE OR NOT WIN32)
    lumora_pch_for(${name} test)
  else()
    lumora_pch_for(${name} wintest)
  endif()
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
