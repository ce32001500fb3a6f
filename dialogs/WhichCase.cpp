/*
 * Builds the case-choice dialog: three radio items under a question, with Add and Cancel buttons.
 * Each time it is shown, the dialog moves so that its Add button covers the main window's Add
 * button, and the checked item takes focus. Choose fills the items, runs the dialog modally and
 * returns the chosen form. The texts are kept as encoded bytes and decoded into the widgets
 * whenever a setter changes one.
 */
#include "dialogs/WhichCase.h"

#include "core/LangUnit.h"
#include "dialogs/MainWindowLink.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <algorithm>

TWhichCase1* WhichCase1 = nullptr;

namespace {
QString ShownExactly(QString text) {
    // Each ampersand is doubled, so the button shows it instead of taking the next letter as a
    // shortcut; "A&B" is displayed as "A&B".
    return text.replace(u'&', QStringLiteral("&&"));
}
} // namespace

TWhichCase1::TWhichCase1(QWidget* parent)
    : TDialogForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("WhichCase1");
    setWindowTitle("Spell Check");
    setFont(DesignFont("Tahoma", 13));
    setFixedSize(232, 175);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->setGeometry(2, 40, 226, 130);
    for (size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i] = new QRadioButton(RadioGroup1);
    // The middle item stays selected until the user picks another.
    FButtons[1]->setChecked(true);

    Button1 = new QPushButton(this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(124, 5, 80, 28);
    SetModalResult(Button1, mrCancel);
    // Button1 yields mrCancel and Button2 yields mrOk; Choose returns an item only for mrOk.
    SetCancelButton(Button1);

    Button2 = new QPushButton(this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(27, 5, 80, 28);
    SetModalResult(Button2, mrOk);

    setTabOrder(FButtons[0], FButtons[1]);
    setTabOrder(FButtons[1], FButtons[2]);
    setTabOrder(FButtons[2], Button1);
    setTabOrder(Button1, Button2);
    ArrangeButtons();
    ApplyTexts();
}

TWhichCase1::~TWhichCase1() {
    if (WhichCase1 == this) WhichCase1 = nullptr;
}

void TWhichCase1::ArrangeButtons() {
    int textHeight = QFontMetrics(RadioGroup1->font()).height();
    int free = RadioGroup1->height() - textHeight - 5;
    int count = static_cast<int>(FButtons.size());
    int buttonHeight = free / count;
    // With a 130-pixel group and 16-pixel text, free is 109 and each button is 36 high. The
    // leftover 109 % 3 = 1 halves to 0, so the top margin is 17 and the buttons start at 17, 53
    // and 89.
    int topMargin = textHeight + 1 + (free % count) / 2;
    int buttonWidth = RadioGroup1->width() - 10;
    for (int i = 0; i < count; ++i)
        FButtons[static_cast<size_t>(i)]->setGeometry(8, topMargin + i * buttonHeight, buttonWidth,
                                                      buttonHeight);
}

void TWhichCase1::FormShow() {
    if (TMainWindowLink* link = MainWindowLink()) {
        QPoint window = link->Position();
        QRect add = link->AddButtonBounds();
        // Subtracting Button2's offset puts Button2 on the Add button: a window at (100, 50), Add
        // at (30, 200) and Button2 at (27, 5) give (103, 245).
        const QPoint outer(window.x() + add.left() - Button2->x(),
                           window.y() + add.top() - Button2->y());
        // The position is the frame's. On the first showing the window
        // manager has not framed the dialog yet; it frames it as it framed
        // the main window, and puts the frame around the client where asked.
        QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame.isNull()) frame = link->FrameMargins();
        // setGeometry places the client area, so the frame's left and top margins are added to the
        // outer corner.
        setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), size()));
    }
    // With nothing checked, ItemIndex is -1 and focus goes to the first item.
    FButtons[static_cast<size_t>(std::max(ItemIndex(), 0))]->setFocus();
}

void TWhichCase1::SetItems(const std::array<std::string, 3>& items) {
    FItems = items;
    ApplyTexts();
}

int TWhichCase1::ItemIndex() const {
    for (size_t i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void TWhichCase1::SetItemIndex(int index) {
    // An out-of-range index is ignored and the current selection stays.
    if (index >= 0 && index < static_cast<int>(FButtons.size()))
        FButtons[static_cast<size_t>(index)]->setChecked(true);
}

std::string TWhichCase1::Choose(const std::array<std::string, 3>& forms) {
    SetItems(forms);
    // Any result other than mrOk returns an empty string.
    if (exec() != mrOk) return "";
    int index = ItemIndex();
    return index < 0 ? std::string() : FItems[static_cast<size_t>(index)];
}

void TWhichCase1::SetAddCaption(const std::string& caption) {
    FAddCaption = caption;
    ApplyTexts();
}

void TWhichCase1::SetCancelCaption(const std::string& caption) {
    FCancelCaption = caption;
    ApplyTexts();
}

void TWhichCase1::SetQuestion(const std::string& caption) {
    FQuestion = caption;
    ApplyTexts();
}

void TWhichCase1::ApplyTexts() {
    RadioGroup1->setTitle(Decode(FQuestion));
    for (size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setText(ShownExactly(Decode(FItems[i])));
    Button1->setText(Decode(FCancelCaption));
    Button2->setText(Decode(FAddCaption));
}

void TWhichCase1::showEvent(QShowEvent* event) {
    TDialogForm::showEvent(event);
    FormShow();
}

void InstallCaseChooser() {
    TLanguage::SetCaseChooser([](const std::array<std::string, 3>& forms) {
        // WhichCase1 is checked on each call, so the chooser answers "" while the dialog does not
        // exist.
        return WhichCase1 ? WhichCase1->Choose(forms) : std::string();
    });
}
