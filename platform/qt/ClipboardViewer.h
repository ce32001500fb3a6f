#pragma once

#include <QString>

#include <cstdint>
#include <string>

// The clipboard viewer chain of the original platform, inside the process:
// each change of the clipboard (QClipboard::dataChanged, also the program's
// own writes, during the write) sends WM_DRAWCLIPBOARD to the first viewer,
// which passes it on to the next one it knows, and so on.
//
// Windows are addressed by handles, small numbers never used twice; 0 is
// none. A message to the handle of a viewer that no longer exists is dropped.

using HWND = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr unsigned WM_DRAWCLIPBOARD = 0x0308;
inline constexpr unsigned WM_CHANGECBCHAIN = 0x030D;

struct TMessage {
    unsigned Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// A window that can take part in the chain. Its handle lives as long as it.
class TClipboardViewer {
public:
    TClipboardViewer();
    virtual ~TClipboardViewer();
    TClipboardViewer(const TClipboardViewer&) = delete;
    TClipboardViewer& operator=(const TClipboardViewer&) = delete;

    HWND Handle() const { return FHandle; }

    // The clipboard's content changed.
    virtual void WMDRAWCLIPBOARD(TMessage& Msg) = 0;
    // A viewer leaves: WParam is the one that leaves, LParam the one after it.
    virtual void WMCHANGECBCHAIN(TMessage& Msg) = 0;

private:
    HWND FHandle;
};

// Makes the window the first viewer and returns the previous first one (0
// when there was none). The new viewer gets WM_DRAWCLIPBOARD at once.
HWND SetClipboardViewer(HWND viewer);
// Removes a viewer: when it is the first one, next becomes first; otherwise
// the first viewer gets WM_CHANGECBCHAIN(remove, next) to pass down the chain.
bool ChangeClipboardChain(HWND remove, HWND next);
// The first viewer, 0 when the chain is empty.
HWND GetClipboardViewer();
// Delivers the message to the window's handler and returns its result; 0
// for an unknown window or a message it does not handle.
LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);

// Whether the clipboard's content was put there by this program (a copy in
// one of its own windows); false where the platform cannot tell.
bool ClipboardOwnedByThisProgram();

// Empties the clipboard and puts the text on it as plain text, the bytes read
// in the code page of the character set. CR LF becomes LF, the line end of
// this platform's plain text.
void SetClipboardText(const std::string& text, std::uint8_t charSet);
// The same for Unicode text, whose line ends are LF.
void SetClipboardText(const QString& text);
