#pragma once

#include "dialogs/DialogForm.h"

#include <array>
#include <string>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The case-choice dialog: three letter-case forms of a word to add.
class TWhichCase1 : public TDialogForm {
    Q_OBJECT

public:
    explicit TWhichCase1(QWidget* parent = nullptr);
    ~TWhichCase1() override;

    QGroupBox* RadioGroup1;
    QPushButton* Button1;
    QPushButton* Button2;

    // Places the dialog over the main window's Add button.
    void FormShow();

    // The radio items, bytes of the font's character set, shown exactly (no accelerators).
    void SetItems(const std::array<std::string, 3>& items);
    const std::string& Item(int index) const { return FItems[static_cast<size_t>(index)]; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* ItemButton(int index) const { return FButtons[static_cast<size_t>(index)]; }

    // Shows the forms and returns the selected one, or "" unless closed with Add.
    // The selection is left as the user left it, for the next time.
    std::string Choose(const std::array<std::string, 3>& forms);

    void SetAddCaption(const std::string& caption);
    void SetCancelCaption(const std::string& caption);
    void SetQuestion(const std::string& caption);

protected:
    void ApplyTexts() override;
    void showEvent(QShowEvent* event) override;

private:
    // The radio buttons share the group's height below its caption evenly.
    void ArrangeButtons();

    std::array<QRadioButton*, 3> FButtons{};
    std::array<std::string, 3> FItems{"First", "Second", "Third"};
    std::string FAddCaption = "Add";
    std::string FCancelCaption = "Cancel";
    std::string FQuestion = "In which case to add this word ?";
};

// The one case-choice dialog; made by CreateDialogForms.
extern TWhichCase1* WhichCase1;

// Makes WhichCase1 the language's way of asking for a word's letter case.
void InstallCaseChooser();
