# The staging check names each language whose Locale is no locale tag or
# whose Sample word is missing, no word of its alphabet, or not in its
# dictionary, and passes the languages that are right. The section Unbuilt,
# whose dictionary is missing, is not staged: the build names the languages
# to stage.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(languages ${FIXTURES}/check/Languages.utf8.ini)
file(STRINGS ${languages} sections REGEX "^\\[")
list(TRANSFORM sections REPLACE "^\\[(.*)\\]$" "\\1")
set(staged ${sections})
list(REMOVE_ITEM staged Unbuilt)
execute_process(COMMAND ${TOOL} ini ${languages} ${languages} ${WORK}/Languages.ini ${staged}
  RESULT_VARIABLE rc1)
execute_process(COMMAND ${TOOL} dic ${languages} Bulgarian ${FIXTURES}/check/words.utf8
  ${WORK}/words.dic RESULT_VARIABLE rc2 OUTPUT_QUIET)
# Every section gets the same complete translation.
file(READ ${SOURCE_DIR}/Translation.utf8.ini translations)
string(REGEX MATCH "\\[Bulgarian\\]\n[^[]*" bulgarian "${translations}")
set(translation "")
foreach(section IN LISTS sections)
  string(REPLACE "[Bulgarian]" "[${section}]" copy "${bulgarian}")
  string(APPEND translation "${copy}\n")
endforeach()
file(WRITE ${WORK}/Translation.utf8.ini "${translation}")
execute_process(COMMAND ${TOOL} ini ${languages} ${WORK}/Translation.utf8.ini
  ${WORK}/Translation.ini ${staged} RESULT_VARIABLE rc3)
file(COPY ${SOURCE_DIR}/SPELLCHECK.html DESTINATION ${WORK})
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT rc3 EQUAL 0)
  message(FATAL_ERROR "staging the fixture failed: ${rc1} ${rc2} ${rc3}")
endif()

execute_process(COMMAND ${TOOL} check ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
string(REGEX MATCHALL "FAIL [^\n]*" failures "${out}")
list(JOIN failures "\n" failures)
set(expected
  "FAIL NoSample: no Sample word"
  "FAIL words.dic: the Sample word of NotListed is not in it"
  "FAIL NotLetters: Sample \"я-бълка\" has a character that is no letter"
  "FAIL NoCountry: Locale \"bg\" is no locale tag such as bg_BG"
  "FAIL LowerCountry: Locale \"bg_bg\" is no locale tag such as bg_BG"
  "FAIL EmptyVariant: Locale \"sr_RS@\" is no locale tag such as bg_BG")
list(JOIN expected "\n" expected)
if(NOT rc EQUAL 1 OR NOT failures STREQUAL expected)
  message(FATAL_ERROR "check status ${rc}\nexpected:\n${expected}\nactual:\n${failures}")
endif()
