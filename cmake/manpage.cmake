# Writes the program's manual page from its --help text, so that the two say the same.
#   cmake -DPROGRAM=.../mirab65 -DVERSION=... -DOUT=.../mirab65.1 -P manpage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with exit status ${status}")
endif()
# The help text goes in as it is printed: backslashes escaped, and a line that begins with a dot
# or an apostrophe kept from reading as a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
set(text ".TH MIRAB65 1 \"\" \"mirab65 ${VERSION}\" \"User Commands\"
.SH NAME
mirab65 \\- regional life-style trip generation
.SH DESCRIPTION
.nf
${help}.fi
.SH SEE ALSO
The user guide, guide.md, and the description of every file and message beside it, installed
with the program's documentation (usually /usr/local/share/doc/mirab65).
")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
