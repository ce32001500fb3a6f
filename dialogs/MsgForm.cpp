/*
 * Builds the message dialog at its design size. For each message it stores the text, fits the
 * height to it, re-anchors the label and the button panel, and runs the dialog modally, centred on
 * the desktop. Captions are kept as encoded bytes and decoded into the widgets whenever they
 * change. ShowMsg stacks a temporary second dialog when the single one is already open.
 */
#include "dialogs/MsgForm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

TMsgForm1* MsgForm1 = nullptr;

namespace {
const int DesignClientWidth = 336;
const int DesignClientHeight = 164;
// Label1 and Panel2 keep these distances to the form's edges.
const int LabelRightGap = 336 - (4 + 325);
const int LabelBottomGap = 164 - (4 + 113);
const int PanelRightGap = 336 - 335;
const int LineWidth = 335;
} // namespace

TMsgForm1::TMsgForm1(QWidget* parent)
    // The close box is asked for only so that a window manager is told which
    // functions the dialog has (no minimise, no maximise); one that draws it
    // anyway (openbox) gets a close box that answers like the one button.
    : TDialogForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      FText("Label1"), FButtonCaption("\xC4\xC0") {
    setObjectName("MsgForm1");
    setFont(DesignFont("Tahoma", 12));
    setFixedSize(DesignClientWidth, DesignClientHeight);

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameShape(QFrame::NoFrame);
    Panel2->setGeometry(0, 123, 335, 41);
    Panel2->installEventFilter(this);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(4, 4, 325, 113);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);

    Button1 = new QPushButton(Panel2);
    Button1->setObjectName("Button1");
    Button1->setGeometry(131, 6, 75, 25);
    SetModalResult(Button1, mrOk);

    ApplyTexts();
}

TMsgForm1::~TMsgForm1() {
    // Only the registered dialog clears the global, so deleting a nested dialog from ShowMsg
    // leaves MsgForm1 in place.
    if (MsgForm1 == this) MsgForm1 = nullptr;
}

int TMsgForm1::TextAreaHeight(int textWidth, int lineHeight) {
    // For a text 700 pixels wide with 16-pixel lines, 700 / 335 + 1 = 3 lines give 3 * 16 * 3 / 2
    // = 72 pixels.
    int lines = textWidth / LineWidth + 1;
    return lines * lineHeight * 3 / 2;
}

void TMsgForm1::T(const std::string& text) {
    TakeMainWindowCaption();
    FText = text;
    ApplyTexts();
    QFontMetrics metrics(Label1->font());
    int w = metrics.horizontalAdvance(Decode(text));
    int h = metrics.height();
    // The width stays as it is; with a 72-pixel text area and the 41-pixel panel, the height
    // becomes 72 + 41 + 12 = 125.
    setFixedSize(width(), TextAreaHeight(w, h) + Panel2->height() + 12);
    // Anchors at once, so the label and panel fit the new height before exec shows the dialog.
    AnchorControls();
    exec();
}

void TMsgForm1::Panel2Resize() {
    // For the 335-wide panel and the 75-wide button, x is 130.
    Button1->move((Panel2->width() - Button1->width()) / 2, Button1->y());
}

void TMsgForm1::SetButtonCaption(const std::string& caption) {
    FButtonCaption = caption;
    ApplyTexts();
}

void TMsgForm1::TakeTextsOf(const TMsgForm1& other) {
    SetFontCharSet(other.FontCharSet());
    SetButtonCaption(other.FButtonCaption);
}

void TMsgForm1::ApplyTexts() {
    Label1->setText(DecodeLabel(FText));
    Button1->setText(Decode(FButtonCaption));
}

bool TMsgForm1::eventFilter(QObject* watched, QEvent* event) {
    // The filter installed on Panel2 re-centres the button whenever the panel resizes, including
    // through AnchorControls.
    if (watched == Panel2 && event->type() == QEvent::Resize) Panel2Resize();
    return TDialogForm::eventFilter(watched, event);
}

void TMsgForm1::resizeEvent(QResizeEvent* event) {
    TDialogForm::resizeEvent(event);
    AnchorControls();
}

void TMsgForm1::AnchorControls() {
    Label1->resize(width() - LabelRightGap - Label1->x(), height() - LabelBottomGap - Label1->y());
    Panel2->setGeometry(Panel2->x(), height() - Panel2->height(),
                        width() - PanelRightGap - Panel2->x(), Panel2->height());
}

void TMsgForm1::showEvent(QShowEvent* event) {
    TDialogForm::showEvent(event);
    PlaceAtDesktopCentre();
}

void ShowMsg(const std::string& text) {
    if (!MsgForm1) return;
    if (!MsgForm1->isVisible()) {
        MsgForm1->T(text);
        return;
    }
    // A dialog cannot run inside its own modal loop.
    QPointer<TMsgForm1> nested = new TMsgForm1(MsgForm1->parentWidget());
    nested->TakeTextsOf(*MsgForm1);
    nested->T(text);
    delete nested;
}
