#pragma once

// The desktop's clipboard outside the program.

// Call before the application object exists. On a Wayland desktop that also
// offers X11 (XWayland), chooses the X11 backend: the native Wayland backend
// reports no clipboard change while the window is in the background. Leaves
// an explicit choice (QT_QPA_PLATFORM, a -platform argument) alone. True when
// it chose X11.
bool ChooseQtPlatform(int argc, char** argv);

// Call once when the program ends, after the main window has closed and before
// the application object goes. On X11 the clipboard's content dies with the
// program that owns it: if the program still owns the clipboard, its text is
// handed to a holder process (xclip), which serves it until another program
// takes the clipboard. True when the text was handed over.
bool HandOverClipboard();
