#pragma once

#include "core/TextCheck.h"
#include "platform/qt/ClipboardViewer.h"
#include "settings/MyIniFile.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class TLangWordList;
class TLanguage;
class TLargeListBox;
class TRichEdit;
class TSuggester;
class TSuggestionList;
class THelpViewer;

// The application's help file; the help layer finds the page that serves it.
inline constexpr const char* HelpFile = "SPELLCHECK.HLP";

// The main window: the editor, the word browser and the command buttons. It
// owns the current language and its dictionary and hosts the text check.
class TForm1 : public QMainWindow,
               public TCheckHost,
               public TPlacementTarget,
               public TClipboardViewer {
    Q_OBJECT

public:
    // args: the command-line arguments without the program name.
    explicit TForm1(const std::vector<std::string>& args, QWidget* parent = nullptr);
    ~TForm1() override;

    void SetLanguage(const std::string& name);
    // A later launch on this display handed its arguments over: the window
    // comes to the front, switches to the language they name, and with that
    // one argument alone checks the clipboard, as that launch would have.
    // An open dialog or long work keeps the language and the check.
    void AnotherLaunch(const std::vector<std::string>& args);
    // Writes the dictionary now, keeping the list; errors go to the error box.
    void SaveDictionary();
    // The display is gone: writes the settings and the dictionary without
    // showing anything, and says so on standard error.
    void SaveWithoutDisplay();
    void BuildLanguageMenu();

    void StartClick();
    void ContinueClick();
    void AddClick();
    void DeleteClick();
    void ReplaceClick();
    void IgnoreAllClick();
    void ReplaceAllClick();
    void UndoClick();
    void HelpClick();
    void BitBtn1Click();
    void BitBtn8Click();
    void Clipboardautocheck1Click();

    TLanguage* Language() const { return FLanguage.get(); }
    TLangWordList* WordList() const { return FWordList.get(); }
    const std::vector<std::string>& Sections() const { return FSections; }
    const std::string& StartLanguage() const { return FStartLanguage; }
    TTextCheck& Check() { return FCheck; }
    // Where the language menu opens: under its button, never off the screen's top-left.
    QPoint LanguageMenuPoint() const;
    QPoint OptionsMenuPoint() const;

    // Shows the file errors; a message box unless replaced (tests).
    std::function<void(const std::string& text)> ErrorBox;

    QWidget* ToolBar2;
    QToolButton* ToolButton1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QSplitter* Splitter1;
    TLargeListBox* LargeListBox1;
    TRichEdit* RichEdit1;
    TSuggestionList* SuggestionList1;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QAction* Clipboardautocheck1;
    // The session commands, in the options menu and on their own keys.
    QAction* IgnoreAll1;
    QAction* ReplaceAll1;
    QAction* Undo1;
    // The status bar under the editor, shown while long work goes on.
    QLabel* ProgressLabel1;
    QProgressBar* ProgressBar1;
    // How long work runs before its progress shows (ms); a long text's shows
    // at once.
    int ProgressDelay = 500;

    // TCheckHost
    std::string Text() const override;
    int SelStart() const override;
    void SetSelStart(int offset) override;
    int SelLength() const override;
    void SetSelLength(int length) override;
    std::string SelText() const override;
    void SetSelTextBuf(const std::string& text) override;
    void SelectAll() override;
    void PasteFromClipboard() override;
    void CopyToClipboard() override;
    void SetDefaultCharSet(std::uint8_t charSet) override;
    void SetSelectionCharSet(std::uint8_t charSet) override;
    void RefreshEditor() override;
    void FocusEditor() override;
    std::string BrowserText() const override;
    void SetBrowserText(const std::string& text) override;
    int BrowserItemIndex() const override;
    void CopyToClp(const std::string& text) override;
    void CopyWordToClp(const std::string& word, int offset, int length) override;
    bool AutoCheck() const override;
    void SetAutoCheck(bool value) override;
    void ShowMsg(const std::string& text) override;
    bool Confirm(const std::string& text, int focus) override;
    std::string Translate(const std::string& key) const override;
    int ParamCount() const override;
    void Close() override;
    // Shows the progress and lets the window repaint; a command, a close or
    // another program's copy waits until the work is done (a close stops it).
    bool Progress(const char* key, std::size_t done, std::size_t total) override;
    const TLanguage* CurrentLanguage() const override { return FLanguage.get(); }
    TLangWordList* CurrentWordList() const override { return FWordList.get(); }

    // TPlacementTarget: state and outer bounds of the window.
    int WindowState() const override;
    void SetWindowState(int state) override;
    int Top() const override;
    int Left() const override;
    int Width() const override;
    int Height() const override;
    void SetTop(int value) override;
    void SetLeft(int value) override;
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    TBounds WorkArea() const override;

    // The clipboard viewer chain.
    void WMDRAWCLIPBOARD(TMessage& Msg) override;
    void WMCHANGECBCHAIN(TMessage& Msg) override;
    HWND NextViewer() const { return FNextViewer; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    // Writes the window's settings; the first failure's text, or "".
    std::string WriteSettings();
    void CreateComponents();
    void LanguageItemClick(const std::string& name);
    // The command button whose English caption has the key as accelerator.
    QPushButton* EnglishAccelerator(const QKeyEvent& key) const;
    // An accelerator's press: the button's command runs at once, once per press.
    void PressButton(QAbstractButton* button);
    void SetSessionShortcuts();
    // The window, and an open modal dialog above it, to the front.
    void BringToFront();
    // Another program's copy: the window comes to the front and checks it.
    void CheckClipboard();
    void CheckWaitingClipboard();
    void EndProgress();
    void JoinClipboardChain();
    void LeaveClipboardChain();
    // Writes and frees the word list; the browser lets go of it first.
    void FreeWordList();
    // The error box of file errors, as the default handler shows it.
    void ShowError(const std::string& text);
    QString DecodeText(const std::string& bytes) const;
    // The suggestion list under the word browser, and what it shows.
    void CreateSuggestionList();
    void ShowSuggestions(const std::string& word);
    void ChooseSuggestion(int index);
    QRect OuterBounds() const;
    void SetOuterBounds(const QRect& outer);
    void ApplyWantedFrame();
    void WaitForFrame();
    void FrameTick();
    void KeepNormalFrame();

    std::vector<std::string> FArgs;
    std::string FStartLanguage;
    std::unique_ptr<TLanguage> FLanguage;
    std::vector<std::string> FSections;
    std::unique_ptr<TLangWordList> FWordList;
    // Follows FWordList; freed before it. Its pass over the list runs in
    // slices while the window is idle, so a large list never freezes it.
    std::unique_ptr<TSuggester> FSuggester;
    QTimer* FSuggesterPass = nullptr;
    std::vector<std::string> FSuggestions;
    TTextCheck FCheck;
    HWND FNextViewer = 0;
    THelpViewer* FHelp = nullptr;
    std::uint8_t FCharSet = 0;
    bool FShown = false;
    bool FClosed = false;
    // Outer bounds asked for while the window manager's frame is unknown
    // (before the first show, or while maximised); applied to the frame once
    // it is known, so that a start and a close save what was read.
    std::optional<QRect> FWantedFrame;
    // The outer bounds of the normal window, for a close while it is minimised.
    QRect FNormalFrame;
    QTimer* FFrameTimer = nullptr;
    int FFrameWaits = 0;
    bool FStartMinimised = false;
    // Long work under way (a paste, a scan), and the window's events it lets
    // through meanwhile.
    bool FWorking = false;
    bool FInWorkEvents = false;
    bool FProgressShown = false;
    bool FCloseWanted = false;
    // Another program copied while work was under way; its check follows.
    bool FClipboardWaiting = false;
    // Buttons drawn down after a keyboard press, until FPressRelease.
    QList<QPointer<QAbstractButton>> FPressedButtons;
    QTimer* FPressRelease = nullptr;
    QElapsedTimer FWorkTime;
    QElapsedTimer FLastRepaint;
};
