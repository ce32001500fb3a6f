/*
 * Creates, frees and retranslates the three shared dialogs held in globals, all owned by one
 * parent widget.
 */
#include "dialogs/DialogForms.h"

#include "dialogs/ConfirmForm.h"
#include "dialogs/MsgForm.h"
#include "dialogs/WhichCase.h"
#include "settings/Transl.h"

void CreateDialogForms(QWidget* owner) {
    WhichCase1 = new TWhichCase1(owner);
    ConfitmForm1 = new TConfitmForm1(owner);
    MsgForm1 = new TMsgForm1(owner);
}

void FreeDialogForms() {
    // Deleting the confirmation dialog runs its destructor, which sets ConfitmForm1 back to null,
    // so Confirm then answers no.
    delete MsgForm1;
    delete ConfitmForm1;
    delete WhichCase1;
}

void TranslateDialogForms(std::uint8_t charSet) {
    // Each null check lets this run before the dialogs are created or after they are freed.
    if (ConfitmForm1) {
        ConfitmForm1->SetFontCharSet(charSet);
        ConfitmForm1->SetYesCaption(Translate("Yes"));
        ConfitmForm1->SetNoCaption(Translate("No"));
    }
    if (MsgForm1) {
        MsgForm1->SetFontCharSet(charSet);
        MsgForm1->SetButtonCaption(Translate("OK"));
    }
    if (WhichCase1) {
        WhichCase1->SetFontCharSet(charSet);
        WhichCase1->SetAddCaption(Translate("Add"));
        WhichCase1->SetCancelCaption(Translate("Cancel"));
        WhichCase1->SetQuestion(Translate("WhichCase"));
    }
}
