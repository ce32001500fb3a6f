# lexora-check loads the staged dictionary of LANGUAGE: words taken from the
# dictionary itself are known, and a made-up word is the only one reported.
file(SIZE ${DIC} size)
math(EXPR middle "${size} / 2")
file(READ ${DIC} tail_hex OFFSET ${middle} LIMIT 400 HEX)
# The offset of the first CR LF at or after from, in hex digits: only at an
# even digit is it a byte pair (the digits of "е0 d0 a5" hold one as well).
function(find_line_end hex from result)
  string(LENGTH "${hex}" length)
  set(at ${from})
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 4 pair)
    if(pair STREQUAL "0d0a")
      set(${result} ${at} PARENT_SCOPE)
      return()
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
  set(${result} -1 PARENT_SCOPE)
endfunction()
# The first whole line after the middle, in the code page CODEPAGE.
find_line_end("${tail_hex}" 0 at)
math(EXPR start "${at} + 4")
find_line_end("${tail_hex}" ${start} end)
set(word_hex "")
if(at GREATER_EQUAL 0 AND end GREATER start)
  math(EXPR length "${end} - ${start}")
  string(SUBSTRING "${tail_hex}" ${start} ${length} word_hex)
endif()
if(word_hex STREQUAL "")
  message(FATAL_ERROR "no word found in the middle of ${DIC}")
endif()
get_filename_component(work ${DIC} DIRECTORY)
set(sample ${work}/${LANGUAGE}.sample)
# The word in UTF-8, from its bytes in the code page.
function(decode hex result)
  file(WRITE ${sample}.hex "${hex}")
  # xxd writes into an existing file without cutting it: a longer word of an
  # earlier run would stay behind this one.
  file(REMOVE ${sample}.cp)
  execute_process(COMMAND xxd -r -p ${sample}.hex ${sample}.cp RESULT_VARIABLE rc)
  execute_process(COMMAND iconv -f ${CODEPAGE} -t UTF-8 ${sample}.cp OUTPUT_VARIABLE text
    RESULT_VARIABLE rc2)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "cannot decode the sample word of ${DIC}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
decode("${word_hex}" word)
# The word with its last letter four times more is made of the language's
# letters but is no word, nor a compound of words where the language
# compounds them (the word written twice may be one).
string(LENGTH "${word_hex}" length)
math(EXPR last "${length} - 2")
string(SUBSTRING "${word_hex}" ${last} 2 last_hex)
decode("${word_hex}${last_hex}${last_hex}${last_hex}${last_hex}" madeup)
file(WRITE ${sample} "${word} ${madeup}\n")
execute_process(COMMAND ${CHECK} -d ${LANGUAGE} ${sample}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${LANGUAGE}: checked \"${word} ${madeup}\": status ${rc}, output \"${out}\" ${err}")
# A word that begins with an elided word (French n', Catalan m') is
# reported from after its apostrophe, as the elision is known.
set(reported "${madeup}")
string(FIND "${madeup}" "'" apostrophe)
if(apostrophe GREATER_EQUAL 0 AND NOT out STREQUAL "${madeup}\n")
  math(EXPR after "${apostrophe} + 1")
  string(SUBSTRING "${madeup}" ${after} -1 reported)
endif()
if(NOT rc EQUAL 1 OR NOT out STREQUAL "${reported}\n")
  message(FATAL_ERROR "expected only ${reported} as unknown (status 1)")
endif()
