# Checks the export tables, imports and resources of the stand-in DLLs from
# objdump -p. Run as: cmake -DOBJDUMP=<objdump> -DBIN=<folder of the DLLs> -P <this>
cmake_minimum_required(VERSION 3.25)

# The part of text from the line holding `first` to the next blank line.
function(section_of text first out)
  string(FIND "${text}" "${first}" start)
  if(start EQUAL -1)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "\n\n" stop)
  string(SUBSTRING "${rest}" 0 ${stop} part)
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

set(failures "")

# dll, exported ordinals, exported names ("-": ordinals only), whether it
# carries the string table.
set(cases
  "zebrc.dll|1|GetZEBRCInstance|strings"
  "longtexts/zebrc.dll|1|GetZEBRCInstance|strings"
  "hokcpuinf.dll|6|-|none"
  "ZEB32.dll|11,12|-|none")

foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 dll)
  list(GET fields 1 want_ordinals)
  list(GET fields 2 want_names)
  list(GET fields 3 want_resources)

  execute_process(COMMAND ${OBJDUMP} -p ${BIN}/${dll} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    list(APPEND failures "${dll}: objdump -p failed")
    continue()
  endif()

  section_of("${text}" "Export Address Table -- Ordinal Base" table)
  string(REGEX MATCHALL "\\+base\\[ *[0-9]+\\]" entries "${table}")
  set(ordinals "")
  foreach(entry ${entries})
    string(REGEX REPLACE "[^0-9]" "" number "${entry}")
    list(APPEND ordinals ${number})
  endforeach()
  list(JOIN ordinals "," ordinals)
  if(NOT ordinals STREQUAL want_ordinals)
    list(APPEND failures "${dll}: exported ordinals '${ordinals}', expected '${want_ordinals}'")
  endif()

  section_of("${text}" "[Ordinal/Name Pointer] Table" names_table)
  # Entries read "[   0] Name"; brackets must not reach a CMake list.
  string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" name_entries "${names_table}")
  set(names "")
  foreach(entry IN LISTS name_entries)
    string(REGEX REPLACE "^.*\\] " "" name "${entry}")
    list(APPEND names ${name})
  endforeach()
  list(JOIN names "," names)
  if(names STREQUAL "")
    set(names "-")
  endif()
  if(NOT names STREQUAL want_names)
    list(APPEND failures "${dll}: exported names '${names}', expected '${want_names}'")
  endif()

  # Linked -static: nothing but system DLLs.
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${text}")
  foreach(import ${imports})
    string(SUBSTRING "${import}" 10 -1 imported)
    string(TOUPPER "${imported}" imported)
    if(NOT imported MATCHES "^(KERNEL32|MSVCRT|USER32)\\.DLL$")
      list(APPEND failures "${dll}: imports ${imported}")
    endif()
  endforeach()

  # Resource type 6 is the string table.
  section_of("${text}" "The .rsrc Resource Directory section" resources)
  string(REGEX MATCH "Type Table[^\n]*\n[^\n]*Entry: ID: 0x0*6," string_table "${resources}")
  if(want_resources STREQUAL "strings" AND NOT string_table)
    list(APPEND failures "${dll}: no string table")
  elseif(want_resources STREQUAL "none" AND resources)
    list(APPEND failures "${dll}: carries resources")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "stand-in DLL tables:\n  ${report}")
endif()
message(STATUS "stand-in DLL tables as expected")
