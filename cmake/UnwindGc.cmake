# The 64-bit linker's default script keeps the whole exception table (.pdata)
# of every object it links, and each entry names its function: with
# --gc-sections no function that has unwind data, nearly all on x64, was ever
# dropped, so an object file linked for one function brought all of them.
#
# The build links with that same default script, read from the linker at
# configure time, with one change: .pdata is no longer kept by itself. The
# linker still keeps every .pdata input section (it never drops one), but no
# longer takes it as a reason to keep the function it names; the unwind data
# (.xdata) stays a reason to keep what it names, so every handler and
# language-specific table stays. An entry of a dropped function is left with
# both addresses 0; scripts/unwind-table takes those out of each shipped
# program and checks what is left (lumora_shipped). Test programs link the
# same way, so that the tests run code linked as it ships.
#
# The 32-bit build unwinds by its DWARF tables and keeps the default script.

function(lumora_unwind_gc_script out)
  execute_process(COMMAND ${MINGW_TRIPLE}-ld --verbose
                  OUTPUT_VARIABLE _verbose RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${MINGW_TRIPLE}-ld --verbose failed: its default linker script cannot be read")
  endif()
  string(REGEX MATCH "\n=+\n(.*)\n=+\n" _found "${_verbose}")
  set(_script "${CMAKE_MATCH_1}")
  set(_kept "KEEP(*(.pdata*))")
  string(FIND "${_script}" "${_kept}" _at)
  string(FIND "${_script}" "${_kept}" _last REVERSE)
  if(_at LESS 0 OR NOT _at EQUAL _last)
    message(FATAL_ERROR "The default script of ${MINGW_TRIPLE}-ld does not keep .pdata by '${_kept}' exactly once: "
                        "the unwind-aware script cannot be made from it (cmake/UnwindGc.cmake)")
  endif()
  string(REPLACE "${_kept}" "*(.pdata*)" _script "${_script}")
  file(WRITE ${out} "/* ${MINGW_TRIPLE}-ld's default script; .pdata is not kept by itself (cmake/UnwindGc.cmake). */\n${_script}\n")
endfunction()

if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(LUMORA_UNWIND_GC_SCRIPT ${CMAKE_BINARY_DIR}/pe-unwind-gc.x)
  lumora_unwind_gc_script(${LUMORA_UNWIND_GC_SCRIPT})
  add_link_options("LINKER:-T,${LUMORA_UNWIND_GC_SCRIPT}")
endif()
