# Programs a program carries packed in its resources (scripts/pack-program).

# lumora_packed_program(<var> <program target>)
# Adds the step that packs <program target> into
# <current binary dir>/packed/<program target>.lzpk, again whenever the
# program or the packer changes, and sets <var> to that file. The program
# whose resource script names the file lists it among its sources (so the
# step runs in its build) and names it in the script's OBJECT_DEPENDS (so the
# script is compiled again when the file changes).
function(lumora_packed_program var program)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/packed)
  set(_out ${_dir}/${program}.lzpk)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/pack-program $<TARGET_FILE:${program}> ${_out}
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/scripts/pack-program
    COMMENT "Packing ${program}"
    VERBATIM)
  set(${var} ${_out} PARENT_SCOPE)
endfunction()
