/*
 * Drives the spelling check of the editor's text through a TCheckHost. The checking commands copy
 * the editor's text into CheckText and call Scan. Scan walks it with a TWordCutter whose known
 * test accepts a word from the current list or from the session's ignored words, and it applies on
 * the way what Replace All recorded. When told to stop, it selects the first unknown word, shows
 * its lookup form and puts it on the clipboard. Commands resume from the editor's selection:
 * ContinueCheck puts the caret one past the selection, and CheckFromCaret scans from the byte just
 * before the caret. CheckFromCaret and Abandon bump FScanCount, and a command that opens a modal
 * dialog saves the count first and stops if it changed meanwhile.
 */
#include "core/TextCheck.h"

#include "core/LangUnit.h"
#include "core/WordCut.h"

#include <algorithm>

namespace {

// A line break in Text() is CR LF, so ContinueCheck steps two bytes when the selection ends at a
// CR.
const unsigned char CR = 13;

} // namespace

namespace {

// The cut of the host's current language, knowing the words of its list and
// those its session accepts.
TWordCutter CutterFor(const TLanguage* lang, const TLangWordList* wordList,
                      const TLanguageSession* session) {
    return TWordCutter(lang, [wordList, session](const std::string& word) {
        return (wordList && wordList->Contains(word)) || (session && session->IsIgnored(word));
    });
}

} // namespace

void TTextCheck::CheckFromCaret() {
    ++FScanCount;
    const unsigned scan = FScanCount;
    FUnrecognised = false;
    FChecking = true;
    CheckText = FHost.Text();
    const auto n = static_cast<std::int32_t>(CheckText.size());
    const std::int32_t c = std::max(FHost.SelStart(), 0);
    // A caret at 10 gives FCheckPos 10 and a scan from offset 9, the byte before the caret; a
    // caret at or past the end gives n + 1, an offset of n, and the scan finds nothing.
    if (c >= n)
        FCheckPos = n + 1;
    else if (c == 0)
        FCheckPos = 1;
    else
        FCheckPos = c; // the separator just before the caret
    FWordStart = FCheckPos;
    FInWord = false;
    FHost.SetBrowserText("");

    // True when a word was reported or the host stopped the scan; FChecking then stays true until
    // a later command.
    if (Scan(static_cast<std::size_t>(FCheckPos - 1), true)) return;

    FHost.ShowMsg(FHost.Translate("End of document."));
    // A clipboard change while the message was open may have started a new
    // check; that one now owns the editor and the clipboard.
    if (FScanCount != scan) return;
    FHost.SelectAll();
    const bool autoCheck = FHost.AutoCheck();
    // AutoCheck is off only during the copy, so the check's own clipboard write does not start a
    // new check.
    FHost.SetAutoCheck(false);
    FHost.CopyToClipboard();
    FHost.SetAutoCheck(autoCheck);
    FHost.SetSelLength(0);
    FChecking = false;
    // With exactly one command-line argument the program ends once the whole text is checked.
    if (FHost.ParamCount() == 1) FHost.Close();
}

bool TTextCheck::Scan(std::size_t pos, bool stop) {
    // Nothing in the scan opens a dialog, and while the host hears of its
    // progress it lets no command, switch or close in: the language and the
    // list stay put.
    const TLanguage* lang = FHost.CurrentLanguage();
    const TLanguageSession* session = lang ? &FSession.Of(*lang) : nullptr;
    const bool replacing = session && session->HasReplacements();
    // Without recorded replacements a scan that does not stop has nothing to do and returns false
    // at once.
    if (!replacing && !stop) return false;
    const TWordCutter cutter = CutterFor(lang, FHost.CurrentWordList(), session);
    // A start inside an address moves to its end, so none of it is read as words.
    pos = cutter.SkipAddress(CheckText, pos);
    TWordSpan word;
    std::string replacement;
    // The host hears of the scan every quarter megabyte.
    constexpr std::size_t ProgressStep = 256 * 1024;
    const std::size_t first = std::min(pos, CheckText.size());
    std::size_t nextReport = pos + ProgressStep;
    FInterrupted = false;
    auto report = [&](std::size_t at) {
        // done and total count from the first offset scanned, so a scan from the middle still runs
        // from 0 to the bytes left.
        FInterrupted = !FHost.Progress("Checking", at - first, CheckText.size() - first);
        return !FInterrupted;
    };
    while (cutter.NextWord(CheckText, pos, word)) {
        if (word.Start >= nextReport) {
            if (!report(word.Start)) return true;
            nextReport = word.Start + ProgressStep;
        }
        const std::size_t length = word.End - word.Start;
        if (replacing) {
            cutter.LookupForm(std::string_view(CheckText).substr(word.Start, length), FForm);
            if (session->Replacement(FForm, replacement)) {
                FHost.SetSelStart(static_cast<int>(word.Start));
                FHost.SetSelLength(static_cast<int>(length));
                FHost.SetSelTextBuf(replacement);
                // CheckText follows the editor so later offsets still match; the scan goes on
                // after the replacement, which is neither checked nor replaced again.
                CheckText.replace(word.Start, length, replacement);
                pos = word.Start + replacement.size();
                continue;
            }
        }
        if (word.Known || !stop) continue;
        FWord.assign(CheckText, word.Start, length);
        FForm = cutter.LookupForm(FWord);
        // Stored 1-based: a word at offsets 4 to 9 gives FWordStart 5 and FCheckPos 10, which
        // ReportWord turns back into start 4 and length 5.
        FWordStart = static_cast<std::int32_t>(word.Start) + 1;
        FCheckPos = static_cast<std::int32_t>(word.End) + 1;
        FUnrecognised = true;
        // Progress is closed at full before the word is shown; a false answer stops before the
        // editor changes.
        if (!report(CheckText.size())) return true;
        ReportWord();
        return true;
    }
    FCheckPos = static_cast<std::int32_t>(CheckText.size()) + 1;
    report(CheckText.size());
    return FInterrupted;
}

void TTextCheck::ReportWord() {
    const std::string word = FWord;
    const std::string form = FForm;
    FHost.CopyWordToClp(word, FWordStart - 1, FCheckPos - FWordStart);
    FHost.SetBrowserText(form);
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
    // p is the offset after the selection: a word at 4 of length 5 gives p 9, caret 10 and a scan
    // from 9; if 9 is a CR the caret goes to 11 and the scan starts at the LF.
    if (p >= 0 && p < static_cast<int>(text.size()) && static_cast<unsigned char>(text[p]) == CR)
        FHost.SetSelStart(p + 2); // over the CR LF pair
    else
        FHost.SetSelStart(p + 1);
    CheckFromCaret();
}

void TTextCheck::AddClick() {
    const TLanguage* lang = FHost.CurrentLanguage();
    const std::string s = CutterFor(lang, nullptr, nullptr).LookupForm(FHost.SelText());
    const unsigned scan = FScanCount;
    const std::string w = lang ? lang->AskCase(s) : std::string();
    // The case dialog is modal; fetch the list only after it has closed.
    if (TLangWordList* wordList = FHost.CurrentWordList())
        FSession.Of(wordList->Lang).Add(*wordList, w);
    // If a new check started during the dialog, the word is still added but nothing goes on.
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
        // The neighbour is read before the delete: the next entry, or the previous one when the
        // last entry goes.
        neighbour = i == k - 1 ? wordList->Get(i - 1) : wordList->Get(i + 1);
        FSession.Of(wordList->Lang).Delete(*wordList, i);
    }
    FHost.SetBrowserText(neighbour);
}

void TTextCheck::ReplaceClick() {
    FHost.SetSelTextBuf(FHost.BrowserText());
    ContinueCheck();
}

void TTextCheck::IgnoreAllClick() {
    const std::string s = FHost.SelText();
    if (const TLanguage* lang = FHost.CurrentLanguage()) {
        const TWordCutter cutter = CutterFor(lang, nullptr, nullptr);
        // Only a selection of in-word bytes with a letter and no digit is ignored, in its lookup
        // form; otherwise the check just moves on.
        if (cutter.IsWord(s)) FSession.Of(*lang).IgnoreAll(cutter.LookupForm(s));
    }
    ContinueCheck();
}

void TTextCheck::ReplaceAllClick() {
    const std::string s = FHost.SelText();
    const std::string r = FHost.BrowserText();
    if (const TLanguage* lang = FHost.CurrentLanguage()) {
        const TWordCutter cutter = CutterFor(lang, nullptr, nullptr);
        if (cutter.IsWord(s)) FSession.Of(*lang).ReplaceAll(cutter.LookupForm(s), r);
    }
    FHost.SetSelTextBuf(r);
    const int caret = FHost.SelStart();
    CheckText = FHost.Text();
    // With stop false Scan only applies replacements from the caret on, and returns true only when
    // the host interrupted it.
    if (Scan(static_cast<std::size_t>(std::max(caret, 0)), false)) return;
    // The scan moved the selection onto each replacement; the caret goes back to just after the
    // first one before resuming.
    FHost.SetSelStart(caret);
    ContinueCheck();
}

void TTextCheck::UndoClick() {
    TLangWordList* wordList = FHost.CurrentWordList();
    if (!wordList) return;
    const std::string word = FSession.Of(wordList->Lang).Undo(*wordList);
    if (word.empty()) return;
    // The list changed under the browser; showing the word again follows it.
    FHost.SetBrowserText("");
    FHost.SetBrowserText(word);
}

void TTextCheck::RichEdit1MouseDown(bool leftButton) {
    if (FHost.SelLength() > 0 || !leftButton) return;
    const std::string t = FHost.Text();
    const int n = static_cast<int>(t.size());
    const TLanguage* lang = FHost.CurrentLanguage();
    const TLangWordList* wordList = FHost.CurrentWordList();
    const TWordCutter cutter = CutterFor(lang, wordList, lang ? &FSession.Of(*lang) : nullptr);
    // i and j are 1-based string positions; t[x - 1] is the character at x.
    int i = std::clamp(FHost.SelStart(), 0, n);
    // With "ab cd" and the caret at 4, j runs to 6 and i back to 3, giving start 3 and length 6 -
    // 3 - 1 = 2, "cd"; with the caret at 3 both stay at 3 and nothing is selected.
    int j = std::max(i, 1);
    while (j <= n && cutter.IsWordByte(static_cast<unsigned char>(t[j - 1])))
        ++j;
    while (i >= 1 && cutter.IsWordByte(static_cast<unsigned char>(t[i - 1])))
        --i;
    int start = i;
    int length = i < j ? j - i - 1 : 0;
    TWordSpan word;
    if (length > 0) {
        if (cutter.CutRun(t, static_cast<std::size_t>(start),
                          static_cast<std::size_t>(start + length), word)) {
            start = static_cast<int>(word.Start);
            length = static_cast<int>(word.End - word.Start);
        } else {
            length = 0; // quotes alone, a number, a word of another script
        }
    }
    FHost.SetSelStart(start);
    FHost.SetSelLength(length);
    FHost.SetBrowserText(cutter.LookupForm(FHost.SelText()));
}

void TTextCheck::Abandon() {
    // Every command waiting in a modal dialog then sees a new scan count and returns.
    ++FScanCount;
    FChecking = false;
}
