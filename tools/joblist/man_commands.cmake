# Writes the help2man include file of the man page: a COMMANDS section with the help of every
# command that "joblist --help" lists, so that the page carries each command's options as the
# command itself prints them.
# cmake -DTOOL=path/to/joblist -DOUTPUT=commands.h2m -P man_commands.cmake
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE main_help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} --help: exit status ${status}")
endif()
string(FIND "${main_help}" "\ncommands:\n" start)
if(start EQUAL -1)
    message(FATAL_ERROR "${TOOL} --help lists no commands")
endif()
string(SUBSTRING "${main_help}" ${start} -1 listed)
string(FIND "${listed}" "\n\n" end)
string(SUBSTRING "${listed}" 0 ${end} listed)
# A command's line starts with two spaces and its name; a wrapped summary with more.
string(REGEX MATCHALL "\n  [a-z]+" names "${listed}")
set(page "[COMMANDS]\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    if(name STREQUAL "help")
        continue()
    endif()
    execute_process(COMMAND ${TOOL} help ${name} OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${TOOL} help ${name}: exit status ${status}")
    endif()
    # As roff reads it: backslashes escaped, no line taken for a request.
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(APPEND page ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${page}")
