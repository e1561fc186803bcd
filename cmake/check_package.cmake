# Builds the .deb from the build's install rules and checks it as Debian would: lintian at its
# default level must report no error and no warning, and the package must hold the programs,
# their compressed manual pages, the copyright file and the samples a sysop is told about, and
# depend on the C++ runtime's packages only where the programs load it.
# Run by CTest:
#   cmake -DBUILD_DIR=<build> -DOUT=<scratch> -DCXX_RUNTIME=in|shared -P check_package.cmake
# Exits 77 (skipped) where lintian or dpkg-dev is not installed.
find_program(LINTIAN lintian)
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT LINTIAN OR NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message("lintian, dpkg-deb or dpkg-shlibdeps is not installed: the package is not checked")
  cmake_language(EXIT 77)
endif()
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND cpack -G DEB -B ${OUT} WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages ${OUT}/*.deb)
list(LENGTH packages count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack: ${result}\n${output}")
endif()

execute_process(COMMAND ${DPKG_DEB} --contents ${packages} OUTPUT_VARIABLE contents)
foreach(path ./usr/bin/hangdoor ./usr/bin/hangwords ./usr/bin/doorcfg ./usr/bin/hangtelnet
             ./usr/share/man/man1/hangdoor.1.gz ./usr/share/man/man1/hangtelnet.1.gz
             ./usr/share/doc/noosecraft/copyright ./usr/share/doc/noosecraft/changelog.gz
             ./usr/share/noosecraft/nosc1.cfg.sample ./usr/share/noosecraft/DOOR.SYS.sample
             ./usr/share/noosecraft/docs/bbs-hosts.md ./usr/share/noosecraft/data/Categor.eis)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not in the package: ${path}\n${contents}")
  endif()
endforeach()

# The dependencies dpkg-shlibdeps found follow the linking: the C library always, the C++
# runtime's packages only where the programs load it (CXX_RUNTIME shared rather than in).
execute_process(COMMAND ${DPKG_DEB} --field ${packages} Depends OUTPUT_VARIABLE depends
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT depends MATCHES "(^|, )libc6( |,|$)")
  message(FATAL_ERROR "the package does not depend on libc6: Depends: ${depends}")
endif()
if(CXX_RUNTIME STREQUAL "in" AND depends MATCHES "libstdc\\+\\+|libgcc")
  message(FATAL_ERROR "the programs link the C++ runtime in, yet Depends: ${depends}")
elseif(CXX_RUNTIME STREQUAL "shared" AND NOT depends MATCHES "libstdc\\+\\+6")
  message(FATAL_ERROR "the programs load the shared C++ runtime, yet Depends: ${depends}")
endif()

# Root is fine here: the package is only read.
execute_process(COMMAND ${LINTIAN} --allow-root --fail-on error,warning ${packages}
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR report MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian: ${result}\n${report}")
endif()
message("lintian: ${report}")
file(REMOVE_RECURSE ${OUT})
