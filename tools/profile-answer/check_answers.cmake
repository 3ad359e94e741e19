# Runs profile-answer on an oracle set's queries, as the oracle's check does (in the set's folder,
# PROFILE_WINDIR naming its corpus/), and compares the rows with the set's expected ones.
#   cmake -DANSWER=<profile-answer> -DSET=<set folder> -DOUT=<scratch folder> -P check_answers.cmake
set(ENV{PROFILE_WINDIR} "${SET}/corpus")
execute_process(
    COMMAND "${ANSWER}"
    INPUT_FILE "${SET}/queries.tsv"
    OUTPUT_FILE "${OUT}/answers.tsv"
    WORKING_DIRECTORY "${SET}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "profile-answer failed: ${status}")
endif()

# The answers come canonically escaped and in query order, so they must equal the expected rows
# without the comment lines at the top.
file(READ "${SET}/expected.tsv" expected)
string(REGEX REPLACE "^(#[^\n]*\n)+" "" expected "${expected}")
file(WRITE "${OUT}/expected-rows.tsv" "${expected}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/expected-rows.tsv" "${OUT}/answers.tsv"
    RESULT_VARIABLE different)
if(different)
    execute_process(COMMAND diff "${OUT}/expected-rows.tsv" "${OUT}/answers.tsv")
    message(FATAL_ERROR "profile-answer rows differ from ${SET}/expected.tsv")
endif()
