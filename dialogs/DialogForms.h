#pragma once

#include <cstdint>

class QWidget;

// Makes the three dialogs, after the main window, in the program's order:
// WhichCase1, ConfitmForm1, MsgForm1. The owner's destruction frees them.
void CreateDialogForms(QWidget* owner);
// Frees them before their owner goes (tests, or an early end).
void FreeDialogForms();

// Gives the dialogs the language's character set and their captions from the
// current translation table, in the order the language switch sets them.
void TranslateDialogForms(std::uint8_t charSet);
