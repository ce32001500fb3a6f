#pragma once

#include <string>

// The interface texts of the current language, from its section of
// DataFileToRead("Translation.ini"). Texts are bytes of the language's code page.

// Replaces the whole table with the section of the named language; a missing
// file or section leaves the table empty.
void LoadTranslation(const std::string& name);
// The text for a key (keys match without regard to letter case), or the key
// itself when the current language does not translate it.
std::string Translate(const std::string& key);
