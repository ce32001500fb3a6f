#include "core/TextCheck.h"

#include "core/LangUnit.h"

#include <algorithm>

namespace {

const unsigned char CR = 13;

} // namespace

bool TTextCheck::IsLetter(unsigned char b) const {
    const TLanguage* lang = FHost.CurrentLanguage();
    return lang && lang->IsLetter(b);
}

void TTextCheck::CheckFromCaret() {
    ++FScanCount;
    const unsigned scan = FScanCount;
    FUnrecognised = false;
    FChecking = true;
    CheckText = FHost.Text();
    const auto n = static_cast<std::int32_t>(CheckText.size());
    const std::int32_t c = std::max(FHost.SelStart(), 0);
    if (c >= n)
        FCheckPos = n + 1;
    else if (c == 0)
        FCheckPos = 1;
    else
        FCheckPos = c; // the separator just before the caret
    FWordStart = FCheckPos;
    FInWord = false;
    FHost.SetBrowserText("");

    // Nothing in the scan reaches a dialog, so the language and list stay put.
    const TLanguage* lang = FHost.CurrentLanguage();
    const TLangWordList* wordList = FHost.CurrentWordList();
    const auto* text = reinterpret_cast<const unsigned char*>(CheckText.data());
    for (; FCheckPos <= n; ++FCheckPos) {
        const bool letter = lang && lang->IsLetter(text[FCheckPos - 1]);
        if (letter && !FInWord)
            BeginWord();
        else if (!letter && FInWord)
            EndWord(wordList);
        if (FUnrecognised) {
            ReportWord();
            return;
        }
    }
    if (FInWord) {
        EndWord(wordList);
        if (FUnrecognised) {
            ReportWord();
            return;
        }
    }

    FHost.ShowMsg(FHost.Translate("End of document."));
    // A clipboard change while the message was open may have started a new
    // check; that one now owns the editor and the clipboard.
    if (FScanCount != scan) return;
    FHost.SelectAll();
    const bool autoCheck = FHost.AutoCheck();
    FHost.SetAutoCheck(false);
    FHost.CopyToClipboard();
    FHost.SetAutoCheck(autoCheck);
    FHost.SetSelLength(0);
    FChecking = false;
    if (FHost.ParamCount() == 1) FHost.Close();
}

void TTextCheck::BeginWord() {
    FWordStart = FCheckPos;
    FInWord = true;
}

void TTextCheck::EndWord(const TLangWordList* wordList) {
    FWord.assign(CheckText, static_cast<std::size_t>(FWordStart - 1),
                 static_cast<std::size_t>(FCheckPos - FWordStart));
    FInWord = false;
    FUnrecognised = !wordList || !wordList->Contains(FWord);
}

void TTextCheck::ReportWord() {
    const std::string word = FWord;
    FHost.CopyToClp(word);
    FHost.SetBrowserText(word);
    FHost.SetSelStart(FWordStart - 1);
    FHost.SetSelLength(FCheckPos - FWordStart);
    FHost.FocusEditor();
}

void TTextCheck::StartCheck() {
    if (FChecking) {
        const unsigned scan = FScanCount;
        if (!FHost.Confirm(FHost.Translate("InCheck"), 1)) return;
        // A check started while the question was open (another clipboard
        // change) owns the editor now.
        if (FScanCount != scan) return;
    }
    FHost.SelectAll();
    const TLanguage* lang = FHost.CurrentLanguage();
    const std::uint8_t charSet = lang ? lang->CharSet : 1;
    FHost.SetDefaultCharSet(charSet);
    FHost.SetSelectionCharSet(charSet);
    FHost.PasteFromClipboard();
    FHost.SetSelStart(0);
    FHost.SetSelLength(0);
    FHost.RefreshEditor();
    CheckFromCaret();
}

void TTextCheck::ContinueCheck() {
    const std::string text = FHost.Text();
    if (text.empty()) return;
    const int p = FHost.SelStart() + FHost.SelLength();
    if (p >= 0 && p < static_cast<int>(text.size()) && static_cast<unsigned char>(text[p]) == CR)
        FHost.SetSelStart(p + 2); // over the CR LF pair
    else
        FHost.SetSelStart(p + 1);
    CheckFromCaret();
}

void TTextCheck::AddClick() {
    const std::string s = FHost.SelText();
    const unsigned scan = FScanCount;
    const TLanguage* lang = FHost.CurrentLanguage();
    const std::string w = lang ? lang->AskCase(s) : std::string();
    // The case dialog is modal; fetch the list only after it has closed.
    if (TLangWordList* wordList = FHost.CurrentWordList()) wordList->Add(w);
    if (FScanCount != scan) return;
    if (FHost.SelLength() > 0)
        ContinueCheck();
    else
        FHost.SetBrowserText(w);
}

void TTextCheck::DeleteClick() {
    TLangWordList* wordList = FHost.CurrentWordList();
    const int i = FHost.BrowserItemIndex();
    std::string neighbour;
    if (wordList) {
        const int k = wordList->GetCount();
        neighbour = i == k - 1 ? wordList->Get(i - 1) : wordList->Get(i + 1);
        wordList->Delete(i);
    }
    FHost.SetBrowserText(neighbour);
}

void TTextCheck::ReplaceClick() {
    FHost.SetSelTextBuf(FHost.BrowserText());
    ContinueCheck();
}

void TTextCheck::RichEdit1MouseDown(bool leftButton) {
    if (FHost.SelLength() > 0 || !leftButton) return;
    const std::string t = FHost.Text();
    const int n = static_cast<int>(t.size());
    // i and j are 1-based string positions; t[x - 1] is the character at x.
    int i = std::clamp(FHost.SelStart(), 0, n);
    int j = std::max(i, 1);
    while (j <= n && IsLetter(static_cast<unsigned char>(t[j - 1])))
        ++j;
    while (i >= 1 && IsLetter(static_cast<unsigned char>(t[i - 1])))
        --i;
    FHost.SetSelStart(i);
    FHost.SetSelLength(i < j ? j - i - 1 : 0);
    FHost.SetBrowserText(FHost.SelText());
}

void TTextCheck::Abandon() {
    ++FScanCount;
    FChecking = false;
}
