# The resources every program carries (platform/vcl/res/app.rc): manifest,
# version information and icon. lumora_program calls lumora_app_resources for
# every program.

get_filename_component(LUMORA_APP_RES_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/vcl/res ABSOLUTE)

# lumora_app_resources(target FILE_NAME name DESCRIPTION text
#                      EXECUTION_LEVEL asInvoker|highestAvailable|requireAdministrator
#                      [NO_ICON] [NO_SIDE_BY_SIDE] [SOURCES program sources])
# A program whose own resource script names a MAINICON keeps that icon.
# The manifest binds the Common-Controls 6 assembly (the themed controls),
# unless NO_SIDE_BY_SIDE: a program that runs with more rights where others
# may add a folder beside it binds none, since the system looks for every
# assembly first in "<program>.exe.local" beside the program.
# The execution level is required: a program without one is run unelevated
# (64-bit) or, when its file name looks like a setup's, elevated by the
# system's guess, and otherwise virtualized (32-bit): never what was meant.
# A program that a user or the system starts to change the machine asks for
# elevation (requireAdministrator); everything else runs with the rights of
# whoever starts it (asInvoker), so that what an elevated program starts
# inherits them.
function(lumora_app_resources target)
  cmake_parse_arguments(A "NO_ICON;NO_SIDE_BY_SIDE" "FILE_NAME;DESCRIPTION;EXECUTION_LEVEL" "SOURCES" ${ARGN})
  if(NOT A_EXECUTION_LEVEL MATCHES "^(asInvoker|highestAvailable|requireAdministrator)$")
    message(FATAL_ERROR "${target}: EXECUTION_LEVEL must be asInvoker, highestAvailable or "
                        "requireAdministrator, not \"${A_EXECUTION_LEVEL}\"")
  endif()
  get_filename_component(LUMORA_INTERNAL_NAME ${A_FILE_NAME} NAME_WE)
  set(LUMORA_FILE_DESCRIPTION ${A_DESCRIPTION})
  set(LUMORA_EXECUTION_LEVEL ${A_EXECUTION_LEVEL})
  set(LUMORA_MANIFEST_DEPENDENCY "")
  if(NOT A_NO_SIDE_BY_SIDE)
    string(CONCAT LUMORA_MANIFEST_DEPENDENCY
      "  <dependency>\n"
      "    <dependentAssembly>\n"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"\n"
      "                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
      "    </dependentAssembly>\n"
      "  </dependency>\n")
  endif()
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_app)
  # The manifest as the program carries it: without the template's line
  # breaks and indentation between elements, which the system skips.
  file(READ ${LUMORA_APP_RES_DIR}/app.manifest.in _manifest)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUMORA_APP_RES_DIR}/app.manifest.in)
  string(CONFIGURE "${_manifest}" _manifest @ONLY)
  string(REGEX REPLACE ">[ \n]+<" "><" _manifest "${_manifest}")
  file(CONFIGURE OUTPUT ${_dir}/${target}.manifest CONTENT "${_manifest}" @ONLY)

  set(_icon TRUE)
  if(A_NO_ICON)
    set(_icon FALSE)
  endif()
  foreach(_src IN LISTS A_SOURCES)
    if(NOT IS_ABSOLUTE ${_src})
      set(_src ${CMAKE_CURRENT_SOURCE_DIR}/${_src})
    endif()
    if(_src MATCHES "\\.rc$" AND EXISTS ${_src})
      file(STRINGS ${_src} _own_icon REGEX "^[ \t]*MAINICON[ \t]+ICON")
      if(_own_icon)
        set(_icon FALSE)
      endif()
    endif()
  endforeach()

  set(_rc "// Generated: the shared program resources of ${A_FILE_NAME}.\n")
  string(APPEND _rc "#define LUMORA_FILE_DESCRIPTION \"${A_DESCRIPTION}\"\n")
  string(APPEND _rc "#define LUMORA_INTERNAL_NAME \"${LUMORA_INTERNAL_NAME}\"\n")
  string(APPEND _rc "#define LUMORA_ORIGINAL_FILENAME \"${A_FILE_NAME}\"\n")
  string(APPEND _rc "#define LUMORA_MANIFEST \"${_dir}/${target}.manifest\"\n")
  if(_icon)
    string(APPEND _rc "#define LUMORA_ICON \"${LUMORA_APP_RES_DIR}/lumora.ico\"\n")
  endif()
  string(APPEND _rc "#include \"${LUMORA_APP_RES_DIR}/app.rc\"\n")
  file(CONFIGURE OUTPUT ${_dir}/${target}_app.rc CONTENT "${_rc}")
  target_sources(${target} PRIVATE ${_dir}/${target}_app.rc)
  set_source_files_properties(${_dir}/${target}_app.rc PROPERTIES
    OBJECT_DEPENDS "${LUMORA_APP_RES_DIR}/app.rc;${LUMORA_APP_RES_DIR}/lumora.ico;${_dir}/${target}.manifest")
endfunction()
