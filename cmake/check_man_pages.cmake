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
endforeach()
