#pragma once

#include <string>
#include <vector>

// One change to a dictionary: Op '+' added Word, '-' deleted one entry Word.
struct TJournalRecord {
    char Op;
    std::string Word;
};

// The changes made to a dictionary that its file does not hold yet, kept on
// disk so that no change is lost to a crash, a kill or a power cut. Every
// copy of the program working on the same dictionary appends to the same
// journal, in the order the changes were made; whoever writes the dictionary
// applies them all to the file as it is on disk then, and removes the journal
// in the same hold of its lock. Applying a journal twice gives the same list
// as applying it once, so a crash between the write and the removal is safe.
//
// The journal is ".<name>.lexora-journal" beside the dictionary's write path,
// or, where that folder cannot be written, a file of the user's state folder
// named after the path. One line a change: the op, the word's bytes, LF (a
// dictionary entry holds no CR, LF or NUL). A line a crash cut short is
// ignored.
class TDictionaryJournal {
public:
    // The journal of the dictionary written to dicPath. A journal for reading
    // only never creates a file or folder.
    TDictionaryJournal(const std::string& dicPath, bool forWriting);

    const std::string& Path() const { return FPath; }
    // Whether a journal with changes exists (without taking the lock).
    bool HasChanges() const;
    // The changes, read without the lock (for a list that never writes).
    std::vector<TJournalRecord> ReadUnlocked() const;

    // The journal's advisory lock (flock), held while it lives: appends,
    // merges and dictionary writes of all copies happen one at a time.
    class TLock {
    public:
        explicit TLock(const TDictionaryJournal& journal);
        ~TLock();
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

        // False when the journal could not be opened (no folder for it).
        bool Held() const { return FFd >= 0; }
        std::vector<TJournalRecord> Read() const;
        // Appends one change and flushes it to disk before returning.
        bool Append(char op, const std::string& word);
        // The dictionary file holds every change now.
        void Remove();

    private:
        const TDictionaryJournal& FJournal;
        int FFd = -1;
        bool FRemoved = false;
    };

    // One change, under the lock, on disk when it returns. False when it
    // could not be written.
    bool Append(char op, const std::string& word) const;

private:
    std::string FPath;
};
