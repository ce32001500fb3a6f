#pragma once

#include <string>

// Where each file of the program is read from and written to.
//
// A portable copy (any folder, such as the staged build folder) reads and
// writes everything in AppDir. An installed copy (the executable in a bin/
// folder beside share/lexora/) reads its data from share/lexora/ and writes
// only to the user's folders after the XDG Base Directory rules: a variable
// that is unset, empty or not an absolute path is ignored in favour of the
// default under $HOME. Every folder returned ends in '/'; nothing else builds
// paths from AppDir.

bool InstalledLayout();
// AppDir (portable) or <prefix>/share/lexora/.
std::string ShippedDataDir();
// AppDir (portable) or $XDG_DATA_HOME/lexora/ (default ~/.local/share/lexora/).
std::string UserDataDir();
// AppDir (portable) or $XDG_CONFIG_HOME/lexora/ (default ~/.config/lexora/).
std::string ConfigDir();
// $XDG_CACHE_HOME/lexora/ (default ~/.cache/lexora/) in both modes.
std::string CacheDir();
// The user's copy of a data file when there is one, else the shipped one;
// an absolute name is returned as is.
std::string DataFileToRead(const std::string& name);
// Where a data file is written: UserDataDir() + name; an absolute name as is.
std::string DataFileToWrite(const std::string& name);
