#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QPushButton;

// The outcomes a dialog closes with.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A fixed-size dialog whose texts arrive as bytes of the code page of its
// font's character set. Enter presses the focused button and Escape the
// cancel button, as in the dialogs the users know; the focused button is
// drawn as the default one, and no other is.
class TDialogForm : public QDialog {
    Q_OBJECT

public:
    TDialogForm(QWidget* parent, Qt::WindowFlags flags);

    std::uint8_t FontCharSet() const { return FCharSet; }
    // Shows every text of the dialog again in the new character set.
    void SetFontCharSet(std::uint8_t charSet);

    // For captions of buttons and groups: "&" is left to Qt as the accelerator mark.
    QString Decode(const std::string& bytes) const;
    // For labels, which have no accelerator: "&" is dropped and "&&" becomes "&".
    QString DecodeLabel(const std::string& bytes) const;

protected:
    void SetModalResult(QPushButton* button, int result);
    void SetCancelButton(QPushButton* button) { FCancelButton = button; }
    // The dialog's caption from the main window, when one is linked.
    void TakeMainWindowCaption();
    void PlaceAtDesktopCentre();
    // Puts the byte texts on the controls; called whenever the character set changes.
    virtual void ApplyTexts() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The close box: Cancel.
    void reject() override;

private:
    std::uint8_t FCharSet = 204;
    QPushButton* FCancelButton = nullptr;
};

// A font by its character height in pixels, so sizes hold whatever the screen's dpi.
QFont DesignFont(const QString& family, int pixelHeight);
