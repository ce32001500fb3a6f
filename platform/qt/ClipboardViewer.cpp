/*
 * Runs the clipboard viewer chain inside the process. One static TChain maps handles to live
 * viewers and records only the head. SendMessage dispatches by handle to a viewer's virtual
 * handlers, and each viewer forwards to the successor it knows. The Qt clipboard's dataChanged is
 * connected on the first SetClipboardViewer and sends WM_DRAWCLIPBOARD to the head.
 */
#include "platform/qt/ClipboardViewer.h"

#include "platform/qt/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <unordered_map>

namespace {

struct TChain {
    std::unordered_map<HWND, TClipboardViewer*> Windows;
    // Handles start at 1 and only grow, so 0 stays free for "none" and no handle is given twice.
    HWND NextHandle = 1;
    HWND First = 0;
    QPointer<QClipboard> Watched;
};

TChain& Chain() {
    static TChain chain;
    return chain;
}

// The clipboard's changes reach the chain once a viewer has joined.
void WatchClipboard() {
    TChain& chain = Chain();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Connected once per clipboard object; QPointer turns null if that object goes, and then a new
    // one is connected.
    if (!clipboard || chain.Watched == clipboard) return;
    chain.Watched = clipboard;
    QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] {
        // The head is read when the signal fires, so the current first viewer gets it.
        if (HWND first = Chain().First) SendMessage(first, WM_DRAWCLIPBOARD, 0, 0);
    });
}

} // namespace

TClipboardViewer::TClipboardViewer() {
    TChain& chain = Chain();
    FHandle = chain.NextHandle++;
    chain.Windows.emplace(FHandle, this);
}

TClipboardViewer::~TClipboardViewer() {
    Chain().Windows.erase(FHandle);
}

HWND SetClipboardViewer(HWND viewer) {
    TChain& chain = Chain();
    WatchClipboard();
    HWND previous = chain.First;
    chain.First = viewer;
    // SendMessage drops a message to a handle with no live viewer, so an unknown viewer still
    // becomes head silently.
    SendMessage(viewer, WM_DRAWCLIPBOARD, 0, 0);
    return previous;
}

bool ChangeClipboardChain(HWND remove, HWND next) {
    TChain& chain = Chain();
    // False only for an empty chain; otherwise true, even when remove is nowhere in the chain.
    if (chain.First == 0) return false;
    if (chain.First == remove)
        chain.First = next;
    else
        SendMessage(chain.First, WM_CHANGECBCHAIN, static_cast<WPARAM>(remove),
                    static_cast<LPARAM>(next));
    return true;
}

HWND GetClipboardViewer() {
    return Chain().First;
}

LRESULT SendMessage(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam) {
    TChain& chain = Chain();
    auto found = chain.Windows.find(window);
    if (found == chain.Windows.end()) return 0;
    TMessage message{msg, wParam, lParam, 0};
    switch (msg) {
    case WM_DRAWCLIPBOARD:
        found->second->WMDRAWCLIPBOARD(message);
        break;
    case WM_CHANGECBCHAIN:
        found->second->WMCHANGECBCHAIN(message);
        break;
    default:
        break;
    }
    return message.Result;
}

bool ClipboardOwnedByThisProgram() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && clipboard->ownsClipboard();
}

void SetClipboardText(const std::string& text, std::uint8_t charSet) {
    QString plain = DecodeCharSet(text, charSet);
    // Only CR LF pairs are turned into LF; a lone CR stays.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetClipboardText(plain);
}

void SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
