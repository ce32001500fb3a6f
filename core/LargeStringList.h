#pragma once

#include <string>

// An index-addressed sorted list that the word browser reads without copying it.
class TLargeStringList {
public:
    virtual ~TLargeStringList() = default;
    virtual int GetCount() const = 0;
    // The entry at index, or the empty string outside the list.
    virtual std::string Get(int index) const = 0;
    // A valid index for a non-empty list (the lower bound, or the last index
    // when the text sorts after every entry); 0 for an empty list.
    virtual int Find(const std::string& s) const = 0;
    // The text the browser puts into its edit field for an entry.
    virtual std::string GetText(int index) const { return Get(index); }
};
