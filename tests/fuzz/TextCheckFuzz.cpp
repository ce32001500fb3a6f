// The text check over arbitrary bytes with a window of its own: pressing only
// Continue stops exactly at the unrecognised words; any mix of commands,
// edits, caret moves and clipboard changes keeps the check's promises.
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzLanguages.h"
#include "tests/fuzz/FuzzTargets.h"

#include "core/LangUnit.h"
#include "core/TextCheck.h"
#include "core/WordCut.h"
#include "tests/core/FakeCheckHost.h"

#include <string>
#include <vector>

namespace {

// The fixed dictionary, as CRLF-separated lines. It mixes letter case and includes a word with an
// apostrophe. Fuzz bytes are appended to it.
const char* const Words = "the\r\ncat\r\nParis\r\nNATO\r\nMcDonald\r\ndon't\r\n\xE0\xE1\r\n";

// Every word the cut finds that the list lacks, where the check must stop.
std::vector<TCheckStop> ExpectedStops(const std::string& text, const TLanguage& lang,
                                      const TLangWordList& list) {
    const TWordCutter cutter(&lang, [&list](const std::string& w) { return list.Contains(w); });
    std::vector<TCheckStop> stops;
    std::size_t pos = 0;
    TWordSpan word;
    // NextWord moves pos forward and returns false once no word remains.
    while (cutter.NextWord(text, pos, word)) {
        if (!word.Known)
            stops.push_back({text.substr(word.Start, word.End - word.Start),
                             static_cast<int>(word.Start),
                             static_cast<int>(word.End - word.Start)});
    }
    return stops;
}

// Lists stops as word@offset+length. For example, "cat" at byte 4 gives "cat@4+3 ".
std::string Show(const std::vector<TCheckStop>& stops) {
    std::string out;
    for (const TCheckStop& s : stops)
        out += Printable(s.Word) + "@" + std::to_string(s.Offset) + "+" + std::to_string(s.Length) +
               " ";
    return out;
}

// Each adjacent pair must compare as less than or equal under the language, so duplicates pass. It
// runs after every step, because Add and Delete change the list.
void CheckSorted(const TLanguage& lang, const TLangWordList& list) {
    for (int i = 1; i < list.GetCount(); ++i)
        FUZZ_CHECK(lang.CompareWords(list.Get(i - 1), list.Get(i)) <= 0,
                   "the word list lost its order at " + std::to_string(i));
}

// Feeds the rest of the input as the clipboard and presses only Continue. The stops must equal
// ExpectedStops, and the run must end with exactly one end-of-document message and the text back
// on the clipboard.
void ContinueOnly(TFuzzInput& in, TFakeCheckHost& host, TTextCheck& check, const TLanguage& lang,
                  const TLangWordList& list) {
    host.Clipboard = in.Rest();
    // Offsets are measured in the editor's text, so the expected stops are computed from the text
    // with editor line breaks, not from the raw clipboard.
    const std::string text = TFakeCheckHost::EditorLineBreaks(*host.Clipboard);
    const std::vector<TCheckStop> expected = ExpectedStops(text, lang, list);
    const std::vector<TCheckStop> stops = StopsPressingContinue(host, check);
    FUZZ_CHECK(stops == expected, "stops " + Show(stops) + "\nexpected " + Show(expected));
    FUZZ_CHECK(host.Messages.size() == 1, "the end of the document was not shown once");
    FUZZ_CHECK(host.Clipboard == text, "the checked text is not on the clipboard at the end");
    FUZZ_CHECK(!check.FChecking, "the check still runs after the end of the document");
}

// Runs up to 24 random steps. After each one, it checks the selection, AutoCheck and the list's
// order. It also checks either what a stop must show or what the end of the document must leave.
void MixedCommands(TFuzzInput& in, TFakeCheckHost& host, TTextCheck& check, const TLanguage& lang,
                   TLangWordList& list) {
    const bool autoCheck = host.AutoCheckOn;
    int nested = 0;
    int depth = 0;
    // A clipboard change while "End of document." is open starts a check inside it.
    host.OnShowMsg = [&] {
        // Nesting stops at depth 2. Each nested start is counted, so that step skips the
        // end-of-document checks, which could see the nested check's state.
        if (depth >= 2 || !in.Bool()) return;
        ++depth;
        ++nested;
        host.Clipboard = in.String(32);
        check.StartCheck();
        --depth;
    };
    for (int step = 0; step < 24 && !in.Empty(); ++step) {
        // Counts taken before the step show whether this step wrote the clipboard, showed a
        // message or closed the window.
        const std::size_t writes = host.ClipboardWrites.size();
        const std::size_t messages = host.Messages.size();
        const int closes = host.Closes;
        nested = 0;
        switch (in.Byte() % 11) {
        case 0:
            check.ContinueCheck();
            break;
        case 1:
            check.AddClick();
            break;
        case 2:
            host.Browser = in.String(16);
            check.ReplaceClick();
            break;
        case 3:
            // The index ranges from below the list to past its end, so invalid selections reach
            // DeleteClick too.
            host.ItemIndex = in.Between(-2, list.GetCount() + 1);
            check.DeleteClick();
            break;
        case 4:
            host.Start = in.Below(host.Length() + 1);
            host.Selected = in.Bool() ? in.Below(host.Length() - host.Start + 1) : 0;
            // Three byte values in four pass true to the mouse-down handler.
            check.RichEdit1MouseDown(in.Byte() % 4 != 0);
            break;
        case 5:
            // One byte value in eight empties the clipboard, so a check is also started with no
            // text.
            if (in.Byte() % 8 == 0)
                host.Clipboard.reset();
            else
                host.Clipboard = in.String(96);
            check.StartCheck();
            break;
        case 8:
            check.IgnoreAllClick();
            break;
        case 9:
            host.Browser = in.String(16);
            check.ReplaceAllClick();
            break;
        case 10:
            check.UndoClick();
            break;
        case 6: // the user types over the selection
            host.SetSelTextBuf(in.String(8));
            break;
        default: // the user moves the caret or selects by hand
            host.Start = in.Below(host.Length() + 1);
            host.Selected = in.Below(host.Length() - host.Start + 1);
            break;
        }

        FUZZ_CHECK(host.Start >= 0 && host.Selected >= 0 &&
                       host.Start + host.Selected <= host.Length(),
                   "the selection left the text");
        FUZZ_CHECK(host.AutoCheckOn == autoCheck, "AutoCheck was left changed");
        CheckSorted(lang, list);

        // A stop is recognised by a new clipboard write that equals a non-empty selection.
        const bool stopped = host.ClipboardWrites.size() > writes && host.Selected > 0 &&
                             host.ClipboardWrites.back().Text == host.SelText();
        if (stopped) {
            const std::string word = host.SelText();
            const TWordCutter cutter(&lang, nullptr);
            for (unsigned char c : word)
                FUZZ_CHECK(cutter.IsWordByte(c),
                           "a stop selected a non-word byte: " + Printable(word));
            // Only quotes may follow a word in its run.
            std::size_t after = static_cast<std::size_t>(host.Start + host.Selected);
            while (after < host.EditorText.size() &&
                   cutter.IsEdgeMark(static_cast<unsigned char>(host.EditorText[after])))
                ++after;
            FUZZ_CHECK(after == host.EditorText.size() ||
                           !cutter.IsWordByte(static_cast<unsigned char>(host.EditorText[after])),
                       "a stop selected part of a word: " + Printable(word));
            // The word is checked against the list and the browser in its lookup form, not as it
            // appears in the editor.
            const std::string form = cutter.LookupForm(word);
            FUZZ_CHECK(!list.Contains(form),
                       "the check stopped at a known word: " + Printable(word));
            FUZZ_CHECK(host.Browser == form, "the browser does not show the stopped word");
            FUZZ_CHECK(check.FChecking, "a stop ended the check");
        } else if (host.Messages.size() > messages && nested == 0) {
            FUZZ_CHECK(host.Clipboard == host.EditorText,
                       "the end of the document left another text on the clipboard");
            FUZZ_CHECK(host.Start == 0 && host.Selected == 0,
                       "the end of the document left a selection");
            FUZZ_CHECK(!check.FChecking, "the check still runs after the end of the document");
            // The window must close exactly once when Params is 1, and never otherwise.
            FUZZ_CHECK(host.Closes - closes == (host.Params == 1 ? 1 : 0),
                       "the window closed without one argument, or stayed with it");
        }
    }
    // The hook captures this function's locals and in, so it must not outlive the call.
    host.OnShowMsg = nullptr;
}

// The case chooser takes a lambda without captures, so the input reaches it through this pointer.
// It is set for the run and cleared after it.
TFuzzInput* CaseInput = nullptr;

} // namespace

// One input byte chooses the language, and another holds the flags. A fuzz string extends the
// fixed dictionary on disk before the list is loaded from it.
int FuzzTextCheck(const std::uint8_t* data, std::size_t size) {
    TFuzzInput in(data, size);
    const std::string name = PickFuzzLanguage(in);
    const std::uint8_t flags = in.Byte();
    WriteFuzzFile(FuzzDictionaryPath(), Words + in.String(48));
    const TLanguage lang(name);
    TLangWordList list(lang, false);

    // The case dialog answers with a form, or is cancelled.
    CaseInput = &in;
    TLanguage::SetCaseChooser([](const std::array<std::string, 3>& forms) {
        // Values 0 to 2 pick that form, and 3 returns "" for a cancelled dialog.
        const int choice = CaseInput->Byte() % 4;
        return choice == 3 ? std::string() : forms[static_cast<std::size_t>(choice)];
    });

    TFakeCheckHost host;
    host.Language = &lang;
    host.WordList = &list;
    // Bit 0 sets Params, bit 1 AutoCheck and bit 2 the confirm answer, while bit 3 picks
    // ContinueOnly. For example, 0x0B gives Params 1, AutoCheck on, the answer false, and
    // ContinueOnly.
    host.Params = flags & 1;
    host.AutoCheckOn = (flags & 2) != 0;
    host.ConfirmAnswer = (flags & 4) != 0;
    TTextCheck check(host);
    if (flags & 8)
        ContinueOnly(in, host, check, lang, list);
    else
        MixedCommands(in, host, check, lang, list);

    // Reset so that no later target calls a chooser that reads a finished input.
    TLanguage::SetCaseChooser(nullptr);
    CaseInput = nullptr;
    return 0;
}
