# Formats each manual page with groff at every warning level and fails on any warning, so the
# pages stay well-formed. Run by CTest: cmake -DPAGES=<a|b|c> -P check_man_pages.cmake
find_program(GROFF groff REQUIRED)
string(REPLACE "|" ";" PAGES "${PAGES}")
foreach(page ${PAGES})
  execute_process(COMMAND ${GROFF} -ww -man -Tutf8 -z ${page}
                  RESULT_VARIABLE result ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${page}: ${result}\n${warnings}")
  endif()
  # A control character in the source (a form feed where "\\f" lost its backslash) draws no
  # warning on a UTF-8 device but garbles the page elsewhere.
  file(READ ${page} text)
  foreach(code RANGE 1 31)
    if(code EQUAL 9 OR code EQUAL 10)
      continue()
    endif()
    string(ASCII ${code} control)
    string(FIND "${text}" "${control}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${page}: control character ${code} at byte ${at}")
    endif()
  endforeach()
endforeach()
