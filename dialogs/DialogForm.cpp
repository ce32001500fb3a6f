/*
 * Provides the shared base for the fixed dialogs: byte-text decoding by a stored character set,
 * keyboard handling and placement. Subclasses register each closing button with SetModalResult,
 * which ties its click to done with a result and filters its focus events so that only the focused
 * button is drawn as default. keyPressEvent routes Enter to the focused button and Escape to the
 * button given to SetCancelButton, and the close box yields mrCancel. Changing the character set
 * reruns the subclass's ApplyTexts, so every control is redrawn from its bytes.
 */
#include "dialogs/DialogForm.h"

#include "dialogs/MainWindowLink.h"
#include "platform/qt/QtText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

TDialogForm::TDialogForm(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setModal(true);
}

void TDialogForm::SetFontCharSet(std::uint8_t charSet) {
    FCharSet = charSet;
    ApplyTexts();
}

QString TDialogForm::Decode(const std::string& bytes) const {
    return DecodeCharSet(bytes, FCharSet);
}

QString TDialogForm::DecodeLabel(const std::string& bytes) const {
    QString text = Decode(bytes);
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // Example: "Save && E&xit" becomes "Save & Exit"; a lone "&" at the end is dropped.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                shown.append(u'&');
                ++i;
            }
            continue;
        }
        shown.append(text[i]);
    }
    return shown;
}

void TDialogForm::SetModalResult(QPushButton* button, int result) {
    // With auto-default Qt would make some button the default whenever the
    // dialog shows, and Enter would press it with the focus elsewhere.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
}

bool TDialogForm::eventFilter(QObject* watched, QEvent* event) {
    // The focused button looks like the default one: it is the one Enter presses.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* button = qobject_cast<QPushButton*>(watched))
            button->setDefault(event->type() == QEvent::FocusIn);
    }
    return QDialog::eventFilter(watched, event);
}

void TDialogForm::TakeMainWindowCaption() {
    if (TMainWindowLink* link = MainWindowLink()) setWindowTitle(link->Caption());
}

void TDialogForm::PlaceAtDesktopCentre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect desktop = screen->geometry();
    QSize outer = frameGeometry().size();
    // Centres by the frame's size, not the client area's: on a 1920-wide screen at left 0, a
    // 370-wide frame gets x = (1920 - 370) / 2 = 775. A frame larger than the screen gets a
    // negative offset.
    move(desktop.left() + (desktop.width() - outer.width()) / 2,
         desktop.top() + (desktop.height() - outer.height()) / 2);
}

void TDialogForm::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // Enter is consumed here and never passed on, so QDialog's own default-button handling never
    // runs; with the focus on something other than a button, nothing happens.
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled()) {
            button->click();
        }
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        // With no cancel button set, or a disabled one, Escape does nothing instead of rejecting
        // the dialog.
        if (FCancelButton && FCancelButton->isEnabled()) FCancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialogForm::reject() {
    // The close box and any other reject path end with mrCancel rather than QDialog's 0.
    done(mrCancel);
}

QFont DesignFont(const QString& family, int pixelHeight) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}
