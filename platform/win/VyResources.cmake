# vy_module_resources(<target> [STRINGS file] [VERSION_INFO file])
#   Compiles a string table and a version resource into a module: vyrc turns
#   the files into a source that defines the module's vyModuleResources(),
#   which is added to the target.  Relative paths are taken from the calling
#   folder; an empty or missing argument leaves that resource out.
function(vy_module_resources target)
  cmake_parse_arguments(ARG "" "STRINGS;VERSION_INFO" "" ${ARGN})
  set(options)
  set(inputs)
  foreach(kind STRINGS VERSION_INFO)
    if(ARG_${kind})
      get_filename_component(file "${ARG_${kind}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      if(kind STREQUAL "STRINGS")
        list(APPEND options --strings "${file}")
      else()
        list(APPEND options --version "${file}")
      endif()
      list(APPEND inputs "${file}")
    endif()
  endforeach()
  if(NOT inputs)
    return()
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(output "${binary_dir}/${target}_resources.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND vyrc ${options} --output "${output}"
    DEPENDS vyrc ${inputs}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  set_source_files_properties("${output}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE "${output}")
endfunction()
