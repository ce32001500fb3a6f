#pragma once

#include "core/TextCheck.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A window without a window: an editor string with rich-edit offsets (a line
// break is CR LF and counts two), a word browser, a clipboard that may hold
// nothing pasteable, and dialogs that answer from the test.
class TFakeCheckHost : public TCheckHost {
public:
    struct TClipboardWrite {
        std::string Text;
        bool AutoCheckOn; // AutoCheck while the text was written
    };

    std::string Text() const override { return EditorText; }
    int SelStart() const override { return Start; }
    void SetSelStart(int offset) override {
        Start = std::clamp(offset, 0, Length());
        Selected = 0;
        SelStartWrites.push_back(offset);
    }
    int SelLength() const override { return Selected; }
    void SetSelLength(int length) override { Selected = std::clamp(length, 0, Length() - Start); }
    std::string SelText() const override {
        return EditorText.substr(static_cast<std::size_t>(Start),
                                 static_cast<std::size_t>(Selected));
    }
    void SetSelTextBuf(const std::string& text) override {
        EditorText.replace(static_cast<std::size_t>(Start), static_cast<std::size_t>(Selected),
                           text);
        Start += static_cast<int>(text.size());
        Selected = 0;
    }
    void SelectAll() override {
        Start = 0;
        Selected = Length();
    }
    void PasteFromClipboard() override {
        if (Clipboard) SetSelTextBuf(EditorLineBreaks(*Clipboard));
    }
    void CopyToClipboard() override {
        Clipboard = SelText();
        ClipboardWrites.push_back({SelText(), AutoCheckOn});
    }
    void SetDefaultCharSet(std::uint8_t charSet) override { DefaultCharSet = charSet; }
    void SetSelectionCharSet(std::uint8_t charSet) override { SelectionCharSet = charSet; }
    void RefreshEditor() override { ++Refreshes; }
    void FocusEditor() override { ++Focuses; }

    std::string BrowserText() const override { return Browser; }
    void SetBrowserText(const std::string& text) override { Browser = text; }
    int BrowserItemIndex() const override { return ItemIndex; }

    void CopyToClp(const std::string& text) override {
        Clipboard = text;
        ClipboardWrites.push_back({text, AutoCheckOn});
    }
    void CopyWordToClp(const std::string& word, int offset, int length) override {
        CopyToClp(word);
        WordCopies.push_back({offset, length});
    }
    bool AutoCheck() const override { return AutoCheckOn; }
    void SetAutoCheck(bool value) override { AutoCheckOn = value; }

    void ShowMsg(const std::string& text) override {
        Messages.push_back(text);
        if (OnShowMsg) OnShowMsg();
    }
    bool Confirm(const std::string& text, int focus) override {
        Questions.push_back(text + "/" + std::to_string(focus));
        return ConfirmAnswer;
    }
    std::string Translate(const std::string& key) const override { return "<" + key + ">"; }
    int ParamCount() const override { return Params; }
    void Close() override { ++Closes; }

    const TLanguage* CurrentLanguage() const override { return Language; }
    TLangWordList* CurrentWordList() const override { return WordList; }

    // The editor's text for a pasted text: every line end becomes CR LF.
    static std::string EditorLineBreaks(const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                out += "\r\n";
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    int Length() const { return static_cast<int>(EditorText.size()); }

    std::string EditorText;
    int Start = 0;
    int Selected = 0;
    std::string Browser;
    int ItemIndex = -1;
    std::optional<std::string> Clipboard;
    bool AutoCheckOn = true;
    bool ConfirmAnswer = false;
    int Params = 0;
    const TLanguage* Language = nullptr;
    TLangWordList* WordList = nullptr;
    std::function<void()> OnShowMsg;

    std::vector<TClipboardWrite> ClipboardWrites;
    // Where each stopped word that went to the clipboard stands in the editor.
    std::vector<std::pair<int, int>> WordCopies;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    std::vector<int> SelStartWrites;
    int DefaultCharSet = -1;
    int SelectionCharSet = -1;
    int Refreshes = 0;
    int Focuses = 0;
    int Closes = 0;
};

// One stop of the check: the selected word and where it stands.
struct TCheckStop {
    std::string Word;
    int Offset;
    int Length;
    bool operator==(const TCheckStop&) const = default;
};

// Starts a check on the clipboard's text and presses Continue at every stop
// until the end of the document; the stops in order.
inline std::vector<TCheckStop> StopsPressingContinue(TFakeCheckHost& host, TTextCheck& check) {
    std::vector<TCheckStop> stops;
    const std::size_t messages = host.Messages.size();
    check.StartCheck();
    while (host.Messages.size() == messages) {
        stops.push_back({host.SelText(), host.Start, host.Selected});
        if (stops.size() > host.EditorText.size() + 1) break; // a check that never ends
        check.ContinueCheck();
    }
    return stops;
}
