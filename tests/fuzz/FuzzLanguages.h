#pragma once

#include <string>

class TFuzzInput;

// Sets up a program folder with a Languages.ini whose languages all keep
// their dictionary at FuzzDictionaryPath(), then picks one by the input: a
// shipped alphabet, an odd one, or alphabets taken from the input. Returns
// the section name to build a TLanguage from.
std::string PickFuzzLanguage(TFuzzInput& in);
std::string FuzzDictionaryPath();
