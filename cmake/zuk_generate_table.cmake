# zuk_generate_table(TARGET <target> INPUT <file> NAME <name>
#                    KEY_TYPE <C++ type> [VALUE_TYPE <C++ type>] [SET]
#                    [NAMESPACE <ns>] [FAMILY sip|fast|ordered]
#                    [IGNORE_ASCII_CASE] [HEADER <file name>])
#
# Runs zuk-gen at build time to write the table NAME as a header (NAME.hpp
# unless HEADER says otherwise) that <target> can include, and links
# <target> with the runtime. The header is rewritten when INPUT changes. A
# map needs VALUE_TYPE; SET makes a set. IGNORE_ASCII_CASE makes a fast or
# ordered table of text or byte keys that ignores ASCII case.
function(zuk_generate_table)
  cmake_parse_arguments(ZUK "SET;IGNORE_ASCII_CASE"
                        "TARGET;INPUT;NAME;KEY_TYPE;VALUE_TYPE;NAMESPACE;FAMILY;HEADER" "" ${ARGN})
  foreach(required TARGET INPUT NAME KEY_TYPE)
    if(NOT ZUK_${required})
      message(FATAL_ERROR "zuk_generate_table: ${required} is required")
    endif()
  endforeach()
  if(ZUK_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zuk_generate_table: unknown arguments ${ZUK_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ZUK_SET AND NOT DEFINED ZUK_VALUE_TYPE)
    message(FATAL_ERROR "zuk_generate_table: a map needs VALUE_TYPE (or SET for a set)")
  endif()
  if(NOT ZUK_HEADER)
    set(ZUK_HEADER "${ZUK_NAME}.hpp")
  endif()
  get_filename_component(input "${ZUK_INPUT}" ABSOLUTE)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/zuk_tables/${ZUK_TARGET}")
  set(header "${dir}/${ZUK_HEADER}")
  get_filename_component(header_dir "${header}" DIRECTORY)

  set(args)
  if(ZUK_SET)
    list(APPEND args set)
  else()
    list(APPEND args map --value-type "${ZUK_VALUE_TYPE}")
  endif()
  list(APPEND args --lang c++ --key-type "${ZUK_KEY_TYPE}" --name "${ZUK_NAME}")
  if(ZUK_NAMESPACE)
    list(APPEND args --namespace "${ZUK_NAMESPACE}")
  endif()
  if(ZUK_FAMILY)
    list(APPEND args --family "${ZUK_FAMILY}")
  endif()
  if(ZUK_IGNORE_ASCII_CASE)
    list(APPEND args --ignore-ascii-case)
  endif()
  add_custom_command(
    OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${header_dir}"
    COMMAND zuk::zuk-gen ${args} "${input}" -o "${header}"
    DEPENDS "${input}" zuk::zuk-gen
    COMMENT "zuk-gen: ${ZUK_NAME} from ${ZUK_INPUT}"
    VERBATIM)
  target_sources(${ZUK_TARGET} PRIVATE "${header}")
  target_include_directories(${ZUK_TARGET} PRIVATE "${dir}")
  target_link_libraries(${ZUK_TARGET} PRIVATE zuk::runtime)
endfunction()
