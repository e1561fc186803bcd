# Installs the build into a scratch prefix and checks that every file a sysop is told about
# is there and that the installed programs run. Run by CTest:
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DVERSION=<x.y> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

include(GNUInstallDirs)
set(share ${CMAKE_INSTALL_DATADIR}/noosecraft)
set(expected
    ${CMAKE_INSTALL_BINDIR}/hangdoor ${CMAKE_INSTALL_BINDIR}/hangwords
    ${CMAKE_INSTALL_BINDIR}/doorcfg ${CMAKE_INSTALL_BINDIR}/hangtelnet
    ${CMAKE_INSTALL_MANDIR}/man1/hangdoor.1.gz ${CMAKE_INSTALL_MANDIR}/man1/hangwords.1.gz
    ${CMAKE_INSTALL_MANDIR}/man1/doorcfg.1.gz ${CMAKE_INSTALL_MANDIR}/man1/hangtelnet.1.gz
    ${CMAKE_INSTALL_DATADIR}/doc/noosecraft/copyright
    ${CMAKE_INSTALL_DATADIR}/doc/noosecraft/changelog.gz
    ${share}/README.md ${share}/nosc1.cfg.sample ${share}/DOOR.SYS.sample
    ${share}/docs/bbs-hosts.md
    ${share}/data/Categor.eis ${share}/data/ANIMALS.dat ${share}/data/words/animals.txt
    ${share}/data/words/README.md
    ${share}/docs/pictures/welcome.png ${share}/docs/pictures/categories.png
    ${share}/docs/pictures/game.png ${share}/docs/pictures/top_ten.png
    ${share}/docs/pictures/sysop_console.png)
set(missing "")
foreach(path ${expected})
  if(NOT EXISTS ${PREFIX}/${path})
    list(APPEND missing ${path})
  endif()
endforeach()
# Every word file the installed Categor.eis names is there too.
file(GLOB lists RELATIVE ${PREFIX}/${share}/data/words ${PREFIX}/${share}/data/words/*.txt)
foreach(list ${lists})
  string(REPLACE ".txt" "" base ${list})
  string(TOUPPER ${base} base)
  if(NOT EXISTS ${PREFIX}/${share}/data/${base}.dat)
    list(APPEND missing ${share}/data/${base}.dat)
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

foreach(program hangdoor hangwords doorcfg hangtelnet)
  execute_process(COMMAND ${PREFIX}/${CMAKE_INSTALL_BINDIR}/${program} --version
                  RESULT_VARIABLE result OUTPUT_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "${program} (Noosecraft) ${VERSION}\n")
    message(FATAL_ERROR "installed ${program} --version: ${result} \"${output}\"")
  endif()
endforeach()
# The installed categories load: hangwords lists them back without a problem.
execute_process(COMMAND ${PREFIX}/${CMAKE_INSTALL_BINDIR}/hangwords list ${PREFIX}/${share}/data
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE problems)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installed categories: ${problems}")
endif()
file(REMOVE_RECURSE ${PREFIX})
