#pragma once

#include "core/SessionLists.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TLanguage;
class TLangWordList;

// What the check needs from the window that hosts it: the editor, the word
// browser, the clipboard, the dialogs and the current language.
//
// Editor offsets are 0-based offsets into Text(), in which a line break is
// CR LF and counts two.
class TCheckHost {
public:
    virtual ~TCheckHost() = default;

    // The editor (RichEdit1).
    virtual std::string Text() const = 0;
    // The caret, or the start of the selection.
    virtual int SelStart() const = 0;
    // Places the caret with nothing selected; an offset past the end puts it at the end.
    virtual void SetSelStart(int offset) = 0;
    // 0 when nothing is selected.
    virtual int SelLength() const = 0;
    // Keeps the selection's start, selects that many characters from it and
    // scrolls the caret into view.
    virtual void SetSelLength(int length) = 0;
    virtual std::string SelText() const = 0;
    // Replaces the selection (inserts at the caret when nothing is selected)
    // and leaves the caret right after the inserted text, nothing selected.
    virtual void SetSelTextBuf(const std::string& text) = 0;
    virtual void SelectAll() = 0;
    // Replaces the selection with the clipboard's content; leaves the text
    // unchanged when the clipboard holds nothing the editor can paste.
    virtual void PasteFromClipboard() = 0;
    // Puts the selection on the clipboard in the editor's own formats.
    virtual void CopyToClipboard() = 0;
    // Character set of the default text format, and of the selection's format.
    virtual void SetDefaultCharSet(std::uint8_t charSet) = 0;
    virtual void SetSelectionCharSet(std::uint8_t charSet) = 0;
    // Repaints the editor at once.
    virtual void RefreshEditor() = 0;
    virtual void FocusEditor() = 0;

    // The word browser (LargeListBox1). Setting a different text moves its
    // view to the nearest dictionary entry.
    virtual std::string BrowserText() const = 0;
    virtual void SetBrowserText(const std::string& text) = 0;
    // Index of the entry selected in the browser, -1 when none is.
    virtual int BrowserItemIndex() const = 0;

    // Puts text on the clipboard as plain text with AutoCheck suspended meanwhile.
    virtual void CopyToClp(const std::string& text) = 0;
    // The same for the word at [offset, offset + length) of the editor: in
    // the editor's own characters where it keeps them, since the bytes of
    // Text() stand for some characters by others (a stress mark left out, a
    // letter the code page lacks). By default the word's bytes.
    virtual void CopyWordToClp(const std::string& word, int offset, int length) {
        (void)offset, (void)length;
        CopyToClp(word);
    }
    // Whether a clipboard change starts a check.
    virtual bool AutoCheck() const = 0;
    virtual void SetAutoCheck(bool value) = 0;

    // Modal; a clipboard change may start a nested StartCheck while one is open.
    virtual void ShowMsg(const std::string& text) = 0;
    // Modal yes/no question, true for yes; focus 1 makes "No" the default.
    virtual bool Confirm(const std::string& text, int focus) = 0;
    // The current language's interface text, or the key itself.
    virtual std::string Translate(const std::string& key) const = 0;
    // Number of command-line arguments.
    virtual int ParamCount() const = 0;
    // Closes the main window, which ends the program.
    virtual void Close() = 0;

    // Long work reports how far it is (done of total); the host may show it
    // and let the window repaint meanwhile. false: the window is closing,
    // the work stops where it is.
    virtual bool Progress(const char* key, std::size_t done, std::size_t total) {
        (void)key, (void)done, (void)total;
        return true;
    }

    // Either may be null: without a language nothing is a letter, without a
    // word list every word is unrecognised and nothing can be added or deleted.
    virtual const TLanguage* CurrentLanguage() const = 0;
    virtual TLangWordList* CurrentWordList() const = 0;
};

// The spelling check of the editor's text.
//
// Pause/resume contract: a scan runs from the caret until it meets a word
// that the word list lacks; it then selects that word in the editor, shows it
// in the browser, puts it on the clipboard and returns with FChecking still
// true. The check keeps no position of its own between commands: the next
// command (Continue, Replace, Add) resumes from the editor's selection as it
// stands then, so a selection or caret moved by hand is where it goes on.
// Reaching the end of the text shows "End of document.", copies the whole
// text to the clipboard with AutoCheck suspended and sets FChecking to false.
// Words are cut out and looked up as TWordCutter does (quotes, addresses,
// folds); the words that Ignore All accepted pass, and those Replace All
// named are replaced on the way, for as long as the check lives. A word is
// added, accepted and shown in the browser in its lookup form (without
// stress marks, ligatures spelt out).
class TTextCheck {
public:
    explicit TTextCheck(TCheckHost& host) : FHost(host) {}

    // Pastes the clipboard over the whole text and checks from the start;
    // asks "InCheck" first while a check is running.
    void StartCheck();
    // Steps past the selection and checks on; does nothing for an empty text.
    void ContinueCheck();
    void CheckFromCaret();
    // Adds the selected word in the case the user picks, then goes on.
    void AddClick();
    // Deletes the browser's selected entry; the browser moves to a neighbour.
    void DeleteClick();
    // Replaces the selection with the browser's text, then goes on.
    void ReplaceClick();
    // Accepts the selected word for the rest of the session, then goes on.
    void IgnoreAllClick();
    // Replaces the selection and every later occurrence of it with the
    // browser's text, and remembers the replacement for later checks.
    void ReplaceAllClick();
    // Takes the latest Add or Delete of the current language back; the
    // browser shows the word.
    void UndoClick();
    // Selects the word before the caret (its run of letters without the
    // quotes around it) and shows it in the browser.
    void RichEdit1MouseDown(bool leftButton);
    // The window is closing: a command still waiting in a modal dialog stops
    // there instead of going on.
    void Abandon();

    bool FChecking = false;
    // 1-based positions into CheckText.
    std::int32_t FCheckPos = 0;
    std::int32_t FWordStart = 0;
    bool FInWord = false;
    std::string CheckText;

    TSessionLists& Session() { return FSession; }

private:
    void ReportWord();
    // Walks CheckText from offset pos, replacing in the editor what Replace
    // All named; with stop set it reports the first unknown word and returns
    // true. Also true when the host stopped it (FInterrupted).
    bool Scan(std::size_t pos, bool stop);

    TCheckHost& FHost;
    TSessionLists FSession;
    // The stopped word as it stands in the text, and its lookup form.
    std::string FWord;
    std::string FForm;
    bool FUnrecognised = false;
    bool FInterrupted = false;
    // Counts scans, so a command whose modal dialog let a new check start
    // (a clipboard change under AutoCheck) does not go on with the old one.
    unsigned FScanCount = 0;
};
