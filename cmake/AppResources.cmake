# The resources every program carries (platform/vcl/res/app.rc): manifest,
# version information and icon. lumora_program calls lumora_app_resources
# unless the program says NO_APP_RESOURCES.

get_filename_component(LUMORA_APP_RES_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/vcl/res ABSOLUTE)

# lumora_app_resources(target FILE_NAME name DESCRIPTION text
#                      [EXECUTION_LEVEL asInvoker|highestAvailable|requireAdministrator]
#                      [NO_ICON] [SOURCES program sources])
# A program whose own resource script names a MAINICON keeps that icon.
# Without EXECUTION_LEVEL the manifest says nothing about elevation, so the
# system treats the program as it treats a program without manifest.
function(lumora_app_resources target)
  cmake_parse_arguments(A "NO_ICON" "FILE_NAME;DESCRIPTION;EXECUTION_LEVEL" "SOURCES" ${ARGN})
  get_filename_component(LUMORA_INTERNAL_NAME ${A_FILE_NAME} NAME_WE)
  set(LUMORA_FILE_DESCRIPTION ${A_DESCRIPTION})
  set(LUMORA_TRUST_INFO "")
  if(A_EXECUTION_LEVEL)
    set(LUMORA_TRUST_INFO "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n    <security>\n      <requestedPrivileges>\n        <requestedExecutionLevel level=\"${A_EXECUTION_LEVEL}\" uiAccess=\"false\"/>\n      </requestedPrivileges>\n    </security>\n  </trustInfo>\n")
  endif()
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_app)
  configure_file(${LUMORA_APP_RES_DIR}/app.manifest.in ${_dir}/${target}.manifest @ONLY)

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
