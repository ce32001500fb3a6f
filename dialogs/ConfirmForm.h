#pragma once

#include "dialogs/DialogForm.h"

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

// The yes/no question dialog.
class TConfitmForm1 : public TDialogForm {
    Q_OBJECT

public:
    explicit TConfitmForm1(QWidget* parent = nullptr);
    ~TConfitmForm1() override;

    QLabel* Label1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Image1;

    void FormShow();
    // Texts are bytes of the font's character set.
    void SetQuestion(const std::string& text);
    void SetYesCaption(const std::string& caption);
    void SetNoCaption(const std::string& caption);
    // The character set and the button captions of another question dialog.
    void TakeTextsOf(const TConfitmForm1& other);

protected:
    void ApplyTexts() override;
    void showEvent(QShowEvent* event) override;

private:
    std::string FQuestion;
    std::string FYesCaption;
    std::string FNoCaption;
};

// The one confirmation dialog; made by CreateDialogForms.
extern TConfitmForm1* ConfitmForm1;

// Asks the question; true only when answered with Yes. Focus 0 opens it with
// Yes focused, 1 with No focused, anything else keeps the focus it had. While
// ConfitmForm1 is open already (a second clipboard change under the
// question) a second question dialog asks above it.
bool Confirm(const std::string& text, std::uint8_t focus);
