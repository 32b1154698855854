# Writes the version header at build time: the project's version and, where the source is a git
# checkout and git is there, its description. The header is rewritten only when it changes, so
# an unchanged version rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUT=.../version_info.h -P version.cmake
set(describe "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} describe --always --dirty --tags
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE describe OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(describe "")
  endif()
endif()
set(text "// The program's version, written by cmake/version.cmake.\n#pragma once\n#define MIRAB65_VERSION \"${VERSION}\"\n#define MIRAB65_GIT_DESCRIBE \"${describe}\"\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
