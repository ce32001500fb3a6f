#include "app/MainForm.h"

#include "controls/LargeListBox.h"
#include "controls/SuggestionList.h"
#include "core/LangUnit.h"
#include "core/Suggest.h"
#include "dialogs/ConfirmForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/MsgForm.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/SystemLowerCase.h"
#include "platform/qt/HelpViewer.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RichEditAdapter.h"
#include "settings/FileLocations.h"
#include "settings/LanguageChoice.h"
#include "settings/Transl.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcutEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace {

constexpr int DesignLeft = 4, DesignTop = 214, DesignWidth = 638, DesignHeight = 255;
constexpr int DesignBrowserWidth = 146;
// About five rows of the suggestion list under the browser.
constexpr int SuggestionListHeight = 92;
// Narrower, the browser shows no word and the editor no line.
constexpr int MinPaneWidth = 80;
constexpr int ButtonWidth = 77, ButtonHeight = 27, GripWidth = 11;

const char* const MainWindowSection = "MainWindow";

// Work on a text this long (characters or bytes) shows its progress at once.
constexpr std::size_t ProgressAtOnce = 4u << 20;
// The window repaints this often (ms) while long work goes on.
constexpr int ProgressRepaint = 40;
// How long (ms) a button pressed from the keyboard stays drawn down after
// its command.
constexpr int ShownPress = 100;

// The command buttons and their captions, which are also the translation keys.
const std::pair<QPushButton * TForm1::*, const char*> CommandCaptions[] = {
    {&TForm1::BitBtn1, "&Language"}, {&TForm1::BitBtn2, "&Start"},
    {&TForm1::BitBtn3, "&Continue"}, {&TForm1::BitBtn4, "&Add"},
    {&TForm1::BitBtn5, "&Delete"},   {&TForm1::BitBtn6, "&Replace"},
    {&TForm1::BitBtn7, "&Help"},     {&TForm1::BitBtn8, "&Options"},
};

// The session commands of the options menu, captioned as the buttons are.
const std::pair<QAction * TForm1::*, const char*> SessionCommandCaptions[] = {
    {&TForm1::IgnoreAll1, "&Ignore all"},
    {&TForm1::ReplaceAll1, "Re&place all"},
    {&TForm1::Undo1, "&Undo dictionary change"},
};

// The entry of a caption table whose English caption has the pressed Alt
// key as its accelerator, or null.
template <class TMember, std::size_t N>
TMember EnglishMnemonic(const std::pair<TMember, const char*> (&captions)[N],
                        const QKeyEvent& key) {
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key.key())));
    for (const auto& [member, caption] : captions)
        if (QKeySequence::mnemonic(QString::fromLatin1(caption)) == pressed) return member;
    return nullptr;
}

// Whether Languages.ini has a section of that name with any key in it.
bool LanguageDefined(const std::string& name) {
    std::vector<std::string> keys;
    TMyIniFile(DataFileToRead("Languages.ini")).ReadSectionValues(name, keys);
    return !keys.empty();
}

QPixmap GripPicture() {
    QPixmap picture(4, 21);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (int y = 1; y < 21; y += 3) {
        painter.setPen(QColor(255, 255, 255));
        painter.drawPoint(0, y);
        painter.setPen(QColor(128, 128, 128));
        painter.drawPoint(1, y + 1);
    }
    return picture;
}

// The pointer shows a wait while this lives, whichever way the scope ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TForm1::TForm1(const std::vector<std::string>& args, QWidget* parent)
    : QMainWindow(parent), FArgs(args), FCheck(*this) {
    CreateComponents();
    FormCreate();
    // Key presses in the window that no accelerator took pass here.
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    if (!FClosed) FormClose();
}

void TForm1::CreateComponents() {
    QFont font("Verdana");
    font.setPixelSize(13);
    setFont(font);
    SetOuterBounds(QRect(DesignLeft, DesignTop, DesignWidth, DesignHeight));

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    ToolBar2 = new QWidget(client);
    ToolBar2->setFixedHeight(ButtonHeight);
    layout->addWidget(ToolBar2);

    ToolButton1 = new QToolButton(ToolBar2);
    ToolButton1->setGeometry(0, 0, GripWidth, ButtonHeight);
    ToolButton1->setIcon(GripPicture());
    ToolButton1->setIconSize(QSize(4, 21));
    ToolButton1->setAutoRaise(true);
    ToolButton1->setFocusPolicy(Qt::NoFocus);

    auto makeButton = [this](int left, const char* caption, void (TForm1::*handler)()) {
        auto* button = new QPushButton(QString::fromLatin1(caption), ToolBar2);
        button->setGeometry(left, 0, ButtonWidth, ButtonHeight);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return button;
    };
    BitBtn1 = makeButton(11, "&Language", &TForm1::BitBtn1Click);
    BitBtn2 = makeButton(88, "&Start", &TForm1::StartClick);
    BitBtn3 = makeButton(165, "&Continue", &TForm1::ContinueClick);
    BitBtn4 = makeButton(242, "&Add", &TForm1::AddClick);
    BitBtn5 = makeButton(319, "&Delete", &TForm1::DeleteClick);
    BitBtn6 = makeButton(396, "&Replace", &TForm1::ReplaceClick);
    BitBtn8 = makeButton(473, "&Options", &TForm1::BitBtn8Click);
    BitBtn7 = makeButton(550, "&Help", &TForm1::HelpClick);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
    setTabOrder(BitBtn4, BitBtn5);
    setTabOrder(BitBtn5, BitBtn6);
    setTabOrder(BitBtn6, BitBtn7);
    setTabOrder(BitBtn7, BitBtn8);

    Splitter1 = new QSplitter(Qt::Horizontal, client);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);

    LargeListBox1 = new TLargeListBox(Splitter1);
    LargeListBox1->setMinimumWidth(MinPaneWidth);
    LargeListBox1->SetEditFont(font);
    RichEdit1 = new TRichEdit(Splitter1);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(RichEdit1, &TRichEdit::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                FCheck.RichEdit1MouseDown(button == Qt::LeftButton);
            });
    Splitter1->addWidget(LargeListBox1);
    Splitter1->addWidget(RichEdit1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({DesignBrowserWidth, DesignWidth - DesignBrowserWidth});
    setTabOrder(LargeListBox1, RichEdit1);
    setTabOrder(RichEdit1, BitBtn1);
    CreateSuggestionList();
    RichEdit1->Progress = [this](std::size_t done, std::size_t total) {
        return Progress("Pasting", done, total);
    };
    ProgressLabel1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(ProgressLabel1);
    statusBar()->addWidget(ProgressBar1, 1);
    statusBar()->hide();

    PopupMenu1 = new QMenu(this);
    Clipboardautocheck1 = PopupMenu1->addAction("Clipboard auto check");
    Clipboardautocheck1->setCheckable(true);
    Clipboardautocheck1->setChecked(true);
    connect(Clipboardautocheck1, &QAction::triggered, this, [this] { Clipboardautocheck1Click(); });
    auto makeCommand = [this](const char* caption, void (TForm1::*handler)()) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        PopupMenu1->insertAction(Clipboardautocheck1, action);
        // Its keys work with the menu closed too.
        addAction(action);
        action->setShortcutVisibleInContextMenu(true);
        return action;
    };
    IgnoreAll1 = makeCommand("&Ignore all", &TForm1::IgnoreAllClick);
    ReplaceAll1 = makeCommand("Re&place all", &TForm1::ReplaceAllClick);
    Undo1 = makeCommand("&Undo dictionary change", &TForm1::UndoClick);
    PopupMenu1->insertSeparator(Clipboardautocheck1);
    SetSessionShortcuts();
    PopupMenu2 = new QMenu(this);
}

void TForm1::FormCreate() {
    FSections.clear();
    BuildLanguageMenu();
    Settings->ReadPlacement(MainWindowSection, *this);
    int browserWidth =
        std::clamp(Settings->ReadInteger(MainWindowSection, "PWidth", DesignBrowserWidth),
                   MinPaneWidth, std::max(MinPaneWidth, width() - MinPaneWidth));
    Splitter1->setSizes({browserWidth, std::max(1, width() - browserWidth)});
    if (!FArgs.empty())
        FStartLanguage = FArgs.front();
    else
        FStartLanguage = Settings->ReadString(MainWindowSection, "Language", "");
    // A first start speaks the user's language, when Languages.ini has it.
    if (FStartLanguage.empty())
        FStartLanguage = DefaultLanguage(ReadLanguages(DataFileToRead("Languages.ini")));
    SetAutoCheck(Settings->ReadBool(MainWindowSection, "ClipboardAuto", AutoCheck()));
}

void TForm1::BuildLanguageMenu() {
    TMyIniFile languages(DataFileToRead("Languages.ini"));
    languages.ReadSections(FSections);
    for (const std::string& name : FSections) {
        if (!name.empty() && name[0] == '$') continue;
        // The menu is built before any language is chosen: each name is in
        // the code page of its own section.
        const auto charSet = static_cast<std::uint8_t>(languages.ReadInteger(name, "CharSet", 1));
        QAction* item = PopupMenu2->addAction(DecodeCharSet(name, charSet));
        connect(item, &QAction::triggered, this, [this, name] { LanguageItemClick(name); });
    }
}

void TForm1::AnotherLaunch(const std::vector<std::string>& args) {
    if (FClosed) return;
    BringToFront();
    if (args.empty() || QApplication::activeModalWidget() || FWorking) return;
    if (!FLanguage || FLanguage->Name != args.front()) LanguageItemClick(args.front());
    if (args.size() == 1) FCheck.StartCheck();
}

void TForm1::LanguageItemClick(const std::string& name) {
    // A big dictionary loads for seconds: the menu goes and the window is
    // drawn without it first, and the pointer shows the wait until the end.
    PopupMenu2->hide();
    TWaitCursor wait;
    repaint();
    SetLanguage(name);
}

void TForm1::FreeWordList() {
    if (!FWordList) return;
    LargeListBox1->SetList(nullptr);
    SaveDictionary();
    FSuggester.reset();
    FWordList.reset();
}

void TForm1::SaveDictionary() {
    if (!FWordList) return;
    try {
        FWordList->WriteBack();
    } catch (const EFileError& e) {
        ShowError(e.what());
    }
}

void TForm1::SetLanguage(const std::string& name) {
    FreeWordList();
    FLanguage.reset();
    FLanguage = std::make_unique<TLanguage>(name);

    FCharSet = FLanguage->CharSet;
    // The language's code page stands in for the system's (letter case in
    // the browser and in INI names).
    SetSystemAnsiCodePage(CodePageOfCharSet(FCharSet));
    RichEdit1->SetDefaultCharSet(FCharSet);
    LargeListBox1->SetCharSet(FCharSet);
    setWindowTitle(DecodeText(FLanguage->Name + " spelling"));

    try {
        FWordList = std::make_unique<TLangWordList>(*FLanguage);
        const std::string warning = FWordList->MissingFileWarning();
        if (!warning.empty()) std::fprintf(stderr, "lexora: %s\n", warning.c_str());
    } catch (const EFileError& e) {
        ShowError(e.what());
    }
    LargeListBox1->SetList(FWordList.get());
    if (FWordList) {
        FSuggester = std::make_unique<TSuggester>(*FWordList);
        FSuggesterPass->start();
    }
    ShowSuggestions("");

    LoadTranslation(FLanguage->Name);
    for (const auto& [button, key] : CommandCaptions)
        (this->*button)->setText(DecodeText(::Translate(key)));
    Clipboardautocheck1->setText(DecodeText(::Translate("ClpAuto")));
    for (const auto& [action, key] : SessionCommandCaptions)
        (this->*action)->setText(DecodeText(::Translate(key)));
    SetSessionShortcuts();
    TranslateDialogForms(FCharSet);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FShown) return;
    FShown = true;
    WaitForFrame();
    FormShow();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A window started maximised gets its normal bounds when it leaves that state.
    if (event->type() == QEvent::WindowStateChange && FShown && FWantedFrame &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        WaitForFrame();
}

void TForm1::FormShow() {
    SetLanguage(FStartLanguage);
    // A termination request under an error box of the switch closed the window.
    if (FClosed) return;
    JoinClipboardChain();
    FCheck.FChecking = false;
    // The first check opens modal dialogs, so it runs once the window is up.
    if (ParamCount() == 1) QTimer::singleShot(0, this, [this] { FCheck.StartCheck(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (FInWorkEvents) {
        // The work stops at its next step; the close follows once it has.
        FCloseWanted = true;
        event->ignore();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    if (!FClosed) FormClose();
    event->accept();
}

void TForm1::FormClose() {
    FClosed = true;
    // A termination request may close the window under an open dialog of a
    // check; that check must not go on without its word list.
    FCheck.Abandon();
    // The settings writes may fail (read-only medium); the close goes on, and
    // leaving the clipboard chain and writing the dictionary never depend on them.
    const std::string settingsError = WriteSettings();
    if (!settingsError.empty()) ShowError(settingsError);
    LeaveClipboardChain();
    FreeWordList();
}

std::string TForm1::WriteSettings() {
    std::string settingsError;
    auto write = [&](auto&& action) {
        try {
            action();
        } catch (const EFileError& e) {
            if (settingsError.empty()) settingsError = e.what();
        }
    };
    write([&] { Settings->WritePlacement(MainWindowSection, *this); });
    write([&] { Settings->WriteInteger(MainWindowSection, "PWidth", LargeListBox1->width()); });
    // A name that Languages.ini does not define would open an empty language
    // at every later start.
    if (FLanguage && LanguageDefined(FLanguage->Name))
        write([&] { Settings->WriteString(MainWindowSection, "Language", FLanguage->Name); });
    write([&] { Settings->WriteBool(MainWindowSection, "ClipboardAuto", AutoCheck()); });
    return settingsError;
}

void TForm1::SaveWithoutDisplay() {
    if (FClosed) return;
    FClosed = true;
    std::string errors = WriteSettings();
    if (FWordList) {
        try {
            FWordList->WriteBack();
        } catch (const EFileError& e) {
            errors += (errors.empty() ? "" : "\n") + std::string(e.what());
        }
    }
    std::fprintf(stderr, "Lexora: the display has gone; %s\n",
                 errors.empty() ? "the dictionary and the settings are written."
                                : ("not everything could be written:\n" + errors).c_str());
}

void TForm1::JoinClipboardChain() {
    bool autoCheck = AutoCheck();
    SetAutoCheck(false);
    FNextViewer = SetClipboardViewer(Handle());
    SetAutoCheck(autoCheck);
}

void TForm1::LeaveClipboardChain() {
    ChangeClipboardChain(Handle(), FNextViewer);
    FNextViewer = 0;
}

void TForm1::WMDRAWCLIPBOARD(TMessage& Msg) {
    // A copy made in one of the program's own windows (the editor, the word
    // browser, a dialog) is the program's own write, like CopyToClp.
    if (AutoCheck() && !ClipboardOwnedByThisProgram()) {
        if (FInWorkEvents)
            FClipboardWaiting = true;
        else
            CheckClipboard();
    }
    if (FNextViewer != 0) SendMessage(FNextViewer, WM_DRAWCLIPBOARD, Msg.WParam, Msg.LParam);
}

void TForm1::CheckClipboard() {
    BringToFront();
    FCheck.StartCheck();
    // A window manager may raise the window over the dialog that was open
    // when the nested check's question closed; that dialog still waits.
    if (QWidget* open = QApplication::activeModalWidget()) {
        open->raise();
        open->activateWindow();
    }
}

void TForm1::CheckWaitingClipboard() {
    // Another work may have begun meanwhile; its end comes back here.
    if (!FClipboardWaiting || FInWorkEvents || FClosed) return;
    FClipboardWaiting = false;
    if (AutoCheck() && !ClipboardOwnedByThisProgram()) CheckClipboard();
}

bool TForm1::Progress(const char* key, std::size_t done, std::size_t total) {
    if (done >= total) {
        EndProgress();
        return !FCloseWanted;
    }
    if (!FWorking) {
        FWorking = true;
        // A paste and the check after it count as one piece of work.
        if (!FProgressShown) FWorkTime.start();
    }
    if (FCloseWanted) return false;
    if (total < ProgressAtOnce && FWorkTime.elapsed() < ProgressDelay) return true;
    ProgressLabel1->setText(DecodeText(::Translate(key)));
    ProgressBar1->setValue(static_cast<int>(done * 100 / total));
    FProgressShown = true;
    statusBar()->show();
    if (FLastRepaint.isValid() && FLastRepaint.elapsed() < ProgressRepaint) return true;
    // Commands wait (input stays queued); a close or a copy is noted.
    FInWorkEvents = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    FInWorkEvents = false;
    FLastRepaint.start();
    return !FCloseWanted;
}

void TForm1::EndProgress() {
    FWorking = false;
    // Hidden once nothing follows: a check after a paste goes on showing it.
    QTimer::singleShot(0, this, [this] {
        if (FWorking || !FProgressShown) return;
        FProgressShown = false;
        statusBar()->hide();
    });
    if (FClipboardWaiting) QTimer::singleShot(0, this, [this] { CheckWaitingClipboard(); });
}

void TForm1::BringToFront() {
    // Minimising and restoring at once leaves the window and its dialogs
    // minimised under a window manager. A raise and an activation request
    // (_NET_ACTIVE_WINDOW) work with one and without, in the state the window
    // had (a maximised window stays maximised).
    for (QWidget* window : {static_cast<QWidget*>(this), QApplication::activeModalWidget()}) {
        if (!window) continue;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void TForm1::WMCHANGECBCHAIN(TMessage& Msg) {
    if (Msg.WParam == FNextViewer)
        FNextViewer = static_cast<HWND>(Msg.LParam);
    else if (FNextViewer != 0)
        SendMessage(FNextViewer, WM_CHANGECBCHAIN, Msg.WParam, Msg.LParam);
}

void TForm1::CopyToClp(const std::string& text) {
    // Another program's copy that came during long work is checked next; a
    // stop on the way does not write over it.
    if (FClipboardWaiting) return;
    bool autoCheck = AutoCheck();
    SetAutoCheck(false);
    SetClipboardText(text, FCharSet);
    SetAutoCheck(autoCheck);
}

void TForm1::CopyWordToClp(const std::string& word, int offset, int length) {
    (void)word;
    if (FClipboardWaiting) return;
    bool autoCheck = AutoCheck();
    SetAutoCheck(false);
    SetClipboardText(RichEdit1->CharsAt(offset, length));
    SetAutoCheck(autoCheck);
}

void TForm1::StartClick() {
    FCheck.StartCheck();
}

void TForm1::ContinueClick() {
    FCheck.ContinueCheck();
}

void TForm1::AddClick() {
    FCheck.AddClick();
}

void TForm1::DeleteClick() {
    FCheck.DeleteClick();
}

void TForm1::ReplaceClick() {
    FCheck.ReplaceClick();
}

void TForm1::IgnoreAllClick() {
    FCheck.IgnoreAllClick();
}

void TForm1::ReplaceAllClick() {
    FCheck.ReplaceAllClick();
}

void TForm1::UndoClick() {
    FCheck.UndoClick();
}

void TForm1::SetSessionShortcuts() {
    // Alt and the caption's letter, as on the buttons; Ctrl+Z undoes outside
    // the editor (see eventFilter).
    // A button's letter wins over a command left untranslated.
    for (const auto& [action, key] : SessionCommandCaptions) {
        QKeySequence letter = QKeySequence::mnemonic((this->*action)->text());
        for (const auto& [button, caption] : CommandCaptions)
            if (QKeySequence::mnemonic((this->*button)->text()) == letter) letter = QKeySequence();
        QList<QKeySequence> keys{letter};
        if (action == &TForm1::Undo1) keys << QKeySequence(QKeySequence::Undo);
        (this->*action)->setShortcuts(keys);
    }
}

void TForm1::HelpClick() {
    try {
        if (!FHelp) FHelp = new THelpViewer(ShippedDataDir(), this);
        FHelp->ShowTopic(HelpFile, "Main");
    } catch (const EFileError& e) {
        ShowError(e.what());
    }
}

QPoint TForm1::LanguageMenuPoint() const {
    QPoint at = BitBtn1->mapToGlobal(QPoint(0, BitBtn1->height()));
    return QPoint(std::max(0, at.x()), std::max(0, at.y()));
}

QPoint TForm1::OptionsMenuPoint() const {
    return BitBtn8->mapToGlobal(QPoint(0, BitBtn8->height()));
}

void TForm1::BitBtn1Click() {
    PopupMenu2->popup(LanguageMenuPoint());
}

void TForm1::BitBtn8Click() {
    PopupMenu1->popup(OptionsMenuPoint());
}

void TForm1::Clipboardautocheck1Click() {
    // The checkable item has already toggled its own mark.
}

QPushButton* TForm1::EnglishAccelerator(const QKeyEvent& key) const {
    const auto button = EnglishMnemonic(CommandCaptions, key);
    return button ? this->*button : nullptr;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A translated caption's accelerator is tried first, as a shortcut; an
    // Alt key that none took is the English caption's accelerator, so the
    // commands answer to the letters the README names whatever the language
    // and keyboard layout.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (QPushButton* button = EnglishAccelerator(*static_cast<QKeyEvent*>(event))) {
            PressButton(button);
            return true;
        }
        if (const auto action =
                EnglishMnemonic(SessionCommandCaptions, *static_cast<QKeyEvent*>(event))) {
            (this->*action)->trigger();
            return true;
        }
    }
    // A caption's own accelerator, here or in a dialog: Qt's button would
    // click only after a delay that each press restarts, and drop presses
    // meanwhile. An ambiguous one only moves the focus, as Qt does.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous())
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            PressButton(button);
            return true;
        }
    // Ctrl+Z belongs to the editor's own undo there, and to the dictionary's
    // everywhere else in the window, the browser's edit field included.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && watched != RichEdit1 &&
        !RichEdit1->isAncestorOf(static_cast<QWidget*>(watched)) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::PressButton(QAbstractButton* button) {
    if (!button->isEnabled()) return;
    button->setFocus(Qt::ShortcutFocusReason);
    // Shown down from the press until a moment after its command; click()
    // itself lets go of the down state without drawing it.
    const QPointer<QAbstractButton> guard(button);
    button->setDown(true);
    button->repaint();
    button->click();
    if (!guard) return;
    guard->setDown(true);
    if (!FPressedButtons.contains(guard)) FPressedButtons.append(guard);
    if (!FPressRelease) {
        FPressRelease = new QTimer(this);
        FPressRelease->setSingleShot(true);
        FPressRelease->setInterval(ShownPress);
        connect(FPressRelease, &QTimer::timeout, this, [this] {
            for (const QPointer<QAbstractButton>& pressed : std::as_const(FPressedButtons))
                if (pressed) pressed->setDown(false);
            FPressedButtons.clear();
        });
    }
    FPressRelease->start();
}

void TForm1::ShowError(const std::string& text) {
    if (ErrorBox) {
        ErrorBox(text);
        return;
    }
    // The box waits for the user, not the user for the program.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox::critical(this, QApplication::applicationName(), DecodeText(text));
    if (waiting) QApplication::restoreOverrideCursor();
}

QString TForm1::DecodeText(const std::string& bytes) const {
    return DecodeCharSet(bytes, FCharSet);
}

void TForm1::CreateSuggestionList() {
    // The browser and the suggestions share the left pane, one above the other.
    auto* pane = new QSplitter(Qt::Vertical);
    pane->setHandleWidth(3);
    pane->setChildrenCollapsible(false);
    Splitter1->replaceWidget(0, pane);
    pane->addWidget(LargeListBox1);
    LargeListBox1->show();
    SuggestionList1 = new TSuggestionList(pane);
    SuggestionList1->setFont(font());
    pane->addWidget(SuggestionList1);
    pane->setStretchFactor(0, 1);
    pane->setStretchFactor(1, 0);
    pane->setSizes({DesignHeight - ButtonHeight - SuggestionListHeight, SuggestionListHeight});
    setTabOrder(LargeListBox1, SuggestionList1);
    setTabOrder(SuggestionList1, RichEdit1);
    // About 5 ms of the pass a slice.
    FSuggesterPass = new QTimer(this);
    FSuggesterPass->setInterval(0);
    connect(FSuggesterPass, &QTimer::timeout, this, [this] {
        if (FSuggester && !FSuggester->PrepareSome(16384)) return;
        FSuggesterPass->stop();
        // So that the next load of this dictionary skips the pass.
        if (FSuggester) FSuggester->WriteCache();
    });
    connect(SuggestionList1, &TSuggestionList::Chosen, this,
            [this](int index) { ChooseSuggestion(index); });
    connect(SuggestionList1, &TSuggestionList::Applied, this, [this](int index) {
        ChooseSuggestion(index);
        ReplaceClick();
    });
}

void TForm1::ShowSuggestions(const std::string& word) {
    FSuggestions.clear();
    // Only a word the list lacks gets suggestions, or the text saying there are none.
    const bool unknown = FSuggester && !word.empty() && !FWordList->Contains(word);
    if (unknown) FSuggestions = FSuggester->Suggest(word);
    QStringList words;
    for (const std::string& s : FSuggestions)
        words << DecodeText(s);
    SuggestionList1->SetSuggestions(words, unknown ? DecodeText(::Translate("No suggestions"))
                                                   : QString());
}

void TForm1::ChooseSuggestion(int index) {
    // The browser moves to the word's place; Replace puts its text in.
    if (index >= 0 && index < static_cast<int>(FSuggestions.size()))
        LargeListBox1->SetText(FSuggestions[index]);
}

// The check's host operations.

std::string TForm1::Text() const {
    return RichEdit1->Text();
}
int TForm1::SelStart() const {
    return RichEdit1->SelStart();
}
void TForm1::SetSelStart(int offset) {
    RichEdit1->SetSelStart(offset);
}
int TForm1::SelLength() const {
    return RichEdit1->SelLength();
}
void TForm1::SetSelLength(int length) {
    RichEdit1->SetSelLength(length);
}
std::string TForm1::SelText() const {
    return RichEdit1->SelText();
}
void TForm1::SetSelTextBuf(const std::string& text) {
    RichEdit1->SetSelTextBuf(text);
}
void TForm1::SelectAll() {
    RichEdit1->SelectAll();
}
void TForm1::PasteFromClipboard() {
    RichEdit1->PasteFromClipboard();
}
void TForm1::CopyToClipboard() {
    RichEdit1->CopyToClipboard();
}
void TForm1::SetDefaultCharSet(std::uint8_t charSet) {
    RichEdit1->SetDefaultCharSet(charSet);
}
void TForm1::SetSelectionCharSet(std::uint8_t charSet) {
    RichEdit1->SetSelectionCharSet(charSet);
}
void TForm1::RefreshEditor() {
    RichEdit1->Refresh();
}
void TForm1::FocusEditor() {
    RichEdit1->SetFocus();
}
std::string TForm1::BrowserText() const {
    return LargeListBox1->Text();
}
void TForm1::SetBrowserText(const std::string& text) {
    LargeListBox1->SetText(text);
    ShowSuggestions(text);
}
int TForm1::BrowserItemIndex() const {
    return LargeListBox1->ItemIndex();
}
bool TForm1::AutoCheck() const {
    return Clipboardautocheck1->isChecked();
}
void TForm1::SetAutoCheck(bool value) {
    Clipboardautocheck1->setChecked(value);
}
void TForm1::ShowMsg(const std::string& text) {
    ::ShowMsg(text);
}
bool TForm1::Confirm(const std::string& text, int focus) {
    return ::Confirm(text, static_cast<std::uint8_t>(focus));
}
std::string TForm1::Translate(const std::string& key) const {
    return ::Translate(key);
}
int TForm1::ParamCount() const {
    return static_cast<int>(FArgs.size());
}
void TForm1::Close() {
    close();
}

// Placement works on the outer frame. The window manager frames the window
// only after it is shown; until then the client is sized by the bounds asked
// for, and the frame's margins are taken off once they are known.

void TForm1::WaitForFrame() {
    if (!FWantedFrame) return;
    if (!FFrameTimer) {
        FFrameTimer = new QTimer(this);
        FFrameTimer->setInterval(25);
        connect(FFrameTimer, &QTimer::timeout, this, [this] { FrameTick(); });
    }
    FFrameWaits = 0;
    FFrameTimer->start();
}

void TForm1::FrameTick() {
    if (FWantedFrame && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        FFrameTimer->stop(); // until the window leaves that state
        return;
    }
    ApplyWantedFrame();
    // No window manager, or one that draws no frame: the client is the frame.
    bool late = ++FFrameWaits >= 80;
    if (FWantedFrame && late) {
        FNormalFrame = *FWantedFrame;
        FWantedFrame.reset();
    }
    // A window manager maps a window normal whatever state it was created in;
    // a minimised start is asked for again once it has done so.
    if (FStartMinimised && !FWantedFrame && !(windowState() & Qt::WindowMinimized)) {
        FStartMinimised = false;
        setWindowState(windowState() | Qt::WindowMinimized);
    }
    if (late) FStartMinimised = false;
    if (!FWantedFrame && !FStartMinimised) FFrameTimer->stop();
}

QRect TForm1::OuterBounds() const {
    if (FWantedFrame) return *FWantedFrame;
    if ((windowState() & Qt::WindowMinimized) && FNormalFrame.isValid()) return FNormalFrame;
    return frameGeometry();
}

void TForm1::SetOuterBounds(const QRect& outer) {
    FWantedFrame = outer;
    ApplyWantedFrame();
    if (FShown) WaitForFrame();
}

void TForm1::ApplyWantedFrame() {
    if (!FWantedFrame || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // A top-level widget's position is that of its frame. Once the window is
    // framed the window manager has placed it there, or where its own rules
    // allow; asking again would only leave Qt believing the refused place.
    if (frame.isNull()) move(FWantedFrame->topLeft());
    resize(std::max(1, FWantedFrame->width() - frame.left() - frame.right()),
           std::max(1, FWantedFrame->height() - frame.top() - frame.bottom()));
    if (!frame.isNull()) {
        FNormalFrame = *FWantedFrame;
        FWantedFrame.reset();
    }
}

void TForm1::KeepNormalFrame() {
    // A window manager moves a minimised window out of sight; the bounds saved
    // are those it had and will have again.
    if (!FWantedFrame && windowState() == Qt::WindowNoState && isVisible())
        FNormalFrame = frameGeometry();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    KeepNormalFrame();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    KeepNormalFrame();
}

TBounds TForm1::WorkArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    QRect area = screen->availableVirtualGeometry();
    return {area.left(), area.top(), area.width(), area.height()};
}

int TForm1::WindowState() const {
    if (windowState() & Qt::WindowMinimized) return wsMinimized;
    if (windowState() & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
}
void TForm1::SetWindowState(int state) {
    if (!FShown) FStartMinimised = state == wsMinimized;
    switch (state) {
    case wsMinimized:
        setWindowState(Qt::WindowMinimized);
        break;
    case wsMaximized:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        setWindowState(Qt::WindowNoState);
        break;
    }
}
int TForm1::Top() const {
    return OuterBounds().top();
}
int TForm1::Left() const {
    return OuterBounds().left();
}
int TForm1::Width() const {
    return OuterBounds().width();
}
int TForm1::Height() const {
    return OuterBounds().height();
}
void TForm1::SetTop(int value) {
    QRect outer = OuterBounds();
    outer.moveTop(value);
    SetOuterBounds(outer);
}
void TForm1::SetLeft(int value) {
    QRect outer = OuterBounds();
    outer.moveLeft(value);
    SetOuterBounds(outer);
}
void TForm1::SetWidth(int value) {
    QRect outer = OuterBounds();
    outer.setWidth(value);
    SetOuterBounds(outer);
}
void TForm1::SetHeight(int value) {
    QRect outer = OuterBounds();
    outer.setHeight(value);
    SetOuterBounds(outer);
}
