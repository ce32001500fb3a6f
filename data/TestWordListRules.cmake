# Stages a small word list and compares the dictionary with the expected one:
# a word with a character outside the code page is dropped, an entry with other
# non-letters adds its runs of letters, a word with an apostrophe is kept with
# both apostrophes, and the result is sorted and without duplicates.
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${TOOL} dic ${FIXTURES}/Languages.utf8.ini Test ${FIXTURES}/words.utf8 ${WORK}/Test.dic
  RESULT_VARIABLE rc OUTPUT_VARIABLE summary ERROR_VARIABLE error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "staging failed (${rc}): ${summary}${error}")
endif()
message(STATUS "${summary}")
if(NOT summary MATCHES "\\(1 dropped")
  message(FATAL_ERROR "expected one dropped word")
endif()

# Compared as hex: CMake drops the CRs of a text it reads or captures.
execute_process(COMMAND iconv -f CP1251 -t UTF-8 -o ${WORK}/Test.utf8 ${WORK}/Test.dic
  RESULT_VARIABLE rc)
file(READ ${WORK}/Test.utf8 actual_hex HEX)
set(expected "а\r\nаб\r\nБа\r\nб\r\nб'в\r\nб’в\r\nва\r\n")
string(HEX "${expected}" expected_hex)
if(NOT rc EQUAL 0 OR NOT actual_hex STREQUAL expected_hex)
  file(READ ${WORK}/Test.utf8 actual)
  message(FATAL_ERROR "dictionary differs\nexpected:\n${expected}\nactual:\n${actual}")
endif()
