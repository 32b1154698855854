# cmake --install of a build into a temporary DESTDIR: the program (which runs), its manual page
# and the documentation land where GNUInstallDirs puts them under the prefix /usr.
#   cmake -DBUILD_DIR=... -DWORK=... -P install_test.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with exit status ${status}")
endif()
set(root ${WORK}/usr)
foreach(file bin/mirab65 share/man/man1/mirab65.1 share/doc/mirab65/README.md
             share/doc/mirab65/guide.md share/doc/mirab65/messages.md share/doc/mirab65/input-files.md
             share/doc/mirab65/output-files.md share/doc/mirab65/examples/region/RUN.CTL)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${root}/bin/mirab65 --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^mirab65 ")
  message(FATAL_ERROR "the installed program does not run: exit status ${status}, ${version}")
endif()
file(READ ${root}/share/man/man1/mirab65.1 man)
if(NOT man MATCHES "^\\.TH MIRAB65 1" OR NOT man MATCHES "\nUsage: mirab65 \\[OPTIONS\\] RUNCONTROL\n")
  message(FATAL_ERROR "the manual page lacks its title or the --help text")
endif()
file(REMOVE_RECURSE ${WORK})
