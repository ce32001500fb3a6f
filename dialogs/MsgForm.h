#pragma once

#include "dialogs/DialogForm.h"

#include <string>

class QFrame;
class QLabel;
class QPushButton;

// The message dialog: a text and one button, sized to the text.
class TMsgForm1 : public TDialogForm {
    Q_OBJECT

public:
    explicit TMsgForm1(QWidget* parent = nullptr);
    ~TMsgForm1() override;

    QFrame* Panel2;
    QLabel* Label1;
    QPushButton* Button1;

    // Shows the text (bytes of the font's character set) and returns when the
    // button has been pressed.
    void T(const std::string& text);
    void Panel2Resize();
    void SetButtonCaption(const std::string& caption);
    // The character set and the button's caption of another message dialog.
    void TakeTextsOf(const TMsgForm1& other);

    // Height of the text area for a text of the given width on one line:
    // one and a half line heights for every 335 pixels begun.
    static int TextAreaHeight(int textWidth, int lineHeight);

protected:
    void ApplyTexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape does not close it. The window manager's close box, where there
    // is one, answers as the one button does.
    void reject() override { done(mrOk); }

private:
    // Label1 follows all four edges, Panel2 the left, right and bottom ones.
    void AnchorControls();

    std::string FText;
    std::string FButtonCaption;
};

// The one message dialog; made by CreateDialogForms.
extern TMsgForm1* MsgForm1;

// Shows the text in MsgForm1. While MsgForm1 is open already (a check started
// inside it by a clipboard change) a second message dialog shows it above.
void ShowMsg(const std::string& text);
