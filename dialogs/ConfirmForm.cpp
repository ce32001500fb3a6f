/*
 * Builds the yes/no question dialog and runs it through Confirm. The constructor lays out a
 * wrapped question label, a drawn question-mark picture and two buttons that close the dialog with
 * mrYes and mrNo, the second also answering Escape. The question and the two captions are kept as
 * bytes; each setter stores one and calls ApplyTexts, which decodes all three in the current
 * character set. Confirm asks with the shared ConfitmForm1 when it is hidden, and otherwise with a
 * temporary copy carrying the same character set and captions.
 */
#include "dialogs/ConfirmForm.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

TConfitmForm1* ConfitmForm1 = nullptr;

namespace {

// A white speech bubble with a shadow, holding a blue question mark.
QPixmap QuestionPicture() {
    // The opaque image is filled with a flat grey, so the picture needs no transparency; its
    // 39-pixel square matches Image1's geometry.
    QImage image(39, 39, QImage::Format_RGB32);
    image.fill(QColor(191, 191, 191));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath bubble;
    bubble.addEllipse(QRectF(2.5, 2.5, 31, 24));
    QPolygonF tail;
    tail << QPointF(10, 21) << QPointF(19, 25) << QPointF(6.5, 34.5);
    QPainterPath tailPath;
    tailPath.addPolygon(tail);
    tailPath.closeSubpath();
    // Uniting the tail with the ellipse gives a single outline, so the black stroke does not cross
    // the joint.
    bubble = bubble.united(tailPath);

    // The shadow is the same shape shifted 2.5 pixels right and down, filled first so the bubble
    // covers all of it but its lower-right edge.
    painter.fillPath(bubble.translated(2.5, 2.5), QColor(112, 112, 112));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(bubble);

    QFont font("DejaVu Sans");
    font.setPixelSize(19);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 224));
    // The mark is centred in the ellipse's rectangle, not in the whole bubble with its tail.
    painter.drawText(QRectF(2.5, 2.5, 31, 24), Qt::AlignCenter, "?");
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

TConfitmForm1::TConfitmForm1(QWidget* parent)
    : TDialogForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FQuestion("Label1"), FYesCaption("\xC4\xC0"), FNoCaption("\xCD\xC5") {
    setObjectName("ConfitmForm1");
    setWindowTitle("ConfitmForm1");
    setFont(DesignFont("Verdana", 11));
    setFixedSize(358, 150);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(48, 12, 305, 81);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(86, 112, 75, 25);
    SetModalResult(BitBtn1, mrYes);

    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(203, 112, 75, 25);
    SetModalResult(BitBtn2, mrNo);
    SetCancelButton(BitBtn2);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(QuestionPicture());
    Image1->setGeometry(8, 24, 39, 39);

    setTabOrder(BitBtn1, BitBtn2);
    ApplyTexts();
}

TConfitmForm1::~TConfitmForm1() {
    // Clearing the global only when it points here keeps the deletion of a nested temporary dialog
    // from nulling the shared one.
    if (ConfitmForm1 == this) ConfitmForm1 = nullptr;
}

void TConfitmForm1::FormShow() {
    TakeMainWindowCaption();
}

void TConfitmForm1::SetQuestion(const std::string& text) {
    FQuestion = text;
    ApplyTexts();
}

void TConfitmForm1::SetYesCaption(const std::string& caption) {
    FYesCaption = caption;
    ApplyTexts();
}

void TConfitmForm1::SetNoCaption(const std::string& caption) {
    FNoCaption = caption;
    ApplyTexts();
}

// The question is not copied, because Ask sets it right after.
void TConfitmForm1::TakeTextsOf(const TConfitmForm1& other) {
    SetFontCharSet(other.FontCharSet());
    FYesCaption = other.FYesCaption;
    FNoCaption = other.FNoCaption;
    ApplyTexts();
}

void TConfitmForm1::ApplyTexts() {
    Label1->setText(DecodeLabel(FQuestion));
    BitBtn1->setText(Decode(FYesCaption));
    BitBtn2->setText(Decode(FNoCaption));
}

void TConfitmForm1::showEvent(QShowEvent* event) {
    TDialogForm::showEvent(event);
    // Runs on every show, so the dialog is re-centred and retitled each time it opens.
    PlaceAtDesktopCentre();
    FormShow();
}

namespace {

bool Ask(TConfitmForm1* form, const std::string& text, std::uint8_t focus) {
    form->SetQuestion(text);
    // A hidden window keeps the child last given the focus and focuses it when
    // shown, so the button is chosen without showing the dialog twice.
    if (focus == 0)
        form->BitBtn1->setFocus();
    else if (focus == 1)
        form->BitBtn2->setFocus();
    // exec blocks until a button calls done; Escape gives mrNo and the close box mrCancel, and
    // both count as no.
    return form->exec() == mrYes;
}

} // namespace

bool Confirm(const std::string& text, std::uint8_t focus) {
    TConfitmForm1* form = ConfitmForm1;
    // Before CreateDialogForms runs, or after FreeDialogForms, every question is answered no.
    if (!form) return false;
    if (!form->isVisible()) return Ask(form, text, focus);
    // A dialog cannot run inside its own modal loop.
    QPointer<TConfitmForm1> nested = new TConfitmForm1(form->parentWidget());
    nested->TakeTextsOf(*form);
    const bool yes = Ask(nested, text, focus);
    delete nested;
    return yes;
}
