#include "app/MainForm.h"

#include "controls/LargeListBox.h"
#include "core/LangUnit.h"
#include "dialogs/ConfirmForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/MsgForm.h"

#include "platform/SystemLowerCase.h"
#include "platform/qt/ClipboardViewer.h"
#include "platform/qt/RichEditAdapter.h"
#include "settings/Transl.h"
#include "tests/TempDir.h"
#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// A viewer further down the chain, recording what reaches it.
class TRecordingViewer : public TClipboardViewer {
public:
    void WMDRAWCLIPBOARD(TMessage& msg) override {
        ++Draws;
        if (Next != 0) SendMessage(Next, WM_DRAWCLIPBOARD, msg.WParam, msg.LParam);
    }
    void WMCHANGECBCHAIN(TMessage& msg) override {
        if (msg.WParam == Next)
            Next = static_cast<HWND>(msg.LParam);
        else if (Next != 0)
            SendMessage(Next, WM_CHANGECBCHAIN, msg.WParam, msg.LParam);
    }
    int Draws = 0;
    HWND Next = 0;
};

// Runs the action once the condition holds, polling from the event loops
// that the modal dialogs run; the polling ends with the context object, so
// none reaches the next test.
void When(QObject* context, std::function<bool()> ready, std::function<void()> action) {
    QTimer::singleShot(10, context, [context, ready, action] {
        if (ready())
            action();
        else
            When(context, ready, action);
    });
}

// Closes whatever dialog is still open after a few seconds, so a test that
// waits for a dialog that never comes fails instead of hanging.
void UnblockLater(QObject* context) {
    QTimer::singleShot(5000, context, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->done(0);
    });
}

// Presses the message dialog's button once it is open.
void AnswerMessageWhenShown(QObject* context) {
    When(
        context, [] { return MsgForm1 && MsgForm1->isVisible(); },
        [] { MsgForm1->Button1->click(); });
}

// Counts the paint events of the widget it watches.
class TPaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

// The visible dialog of the class that is not the one made at start: the
// second dialog a nested check opens.
template <class TForm> TForm* SecondDialog(TForm* first) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TForm*>(widget); form && form != first && form->isVisible())
            return form;
    return nullptr;
}

// Sets LC_ALL and LANG (an empty value unsets) and unsets LC_MESSAGES for
// its life, and puts the three back after.
class TLocaleVariables {
public:
    TLocaleVariables(const QByteArray& lcAll, const QByteArray& lang) {
        for (int i = 0; i < 3; ++i)
            if (qEnvironmentVariableIsSet(Names[i])) FSaved[i] = qgetenv(Names[i]);
        Set(0, lcAll);
        Set(1, {});
        Set(2, lang);
    }
    ~TLocaleVariables() {
        for (int i = 0; i < 3; ++i)
            Set(i, FSaved[i].value_or(QByteArray()));
    }
    TLocaleVariables(const TLocaleVariables&) = delete;
    TLocaleVariables& operator=(const TLocaleVariables&) = delete;

private:
    static void Set(int i, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(Names[i]);
        else
            qputenv(Names[i], value);
    }
    static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<QByteArray> FSaved[3];
};

} // namespace

class TMainFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTempDir> Dir;
    std::vector<std::string> Errors;

    std::string Dic(const std::string& name) const { return Dir->File(name + ".dic"); }

    // English with letters of its own: a language without them keeps those
    // of the language loaded before, and earlier tests load Cyrillic ones.
    void EnglishWithLetters() {
        Dir->Write("Languages.ini", "[English]\r\nDicFile=" + Dic("English") +
                                        "\r\nCharSet=0\r\nMixCases=1\r\n"
                                        "UpLetters=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
                                        "LoLetters=abcdefghijklmnopqrstuvwxyz\r\n");
    }

    std::unique_ptr<TForm1> MakeForm(const std::vector<std::string>& args = {}) {
        auto form = std::make_unique<TForm1>(args);
        form->ErrorBox = [this](const std::string& text) { Errors.push_back(text); };
        CreateDialogForms(form.get());
        return form;
    }

    void ShowForm(TForm1& form) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

private slots:
    void init() {
        Dir = std::make_unique<TTempDir>();
        Errors.clear();
        Dir->Write("Languages.ini", "[English]\r\nDicFile=" + Dic("English") +
                                        "\r\nCharSet=0\r\nMixCases=1\r\n"
                                        "[$Base]\r\nDicFile=" +
                                        Dic("Base") + "\r\n[Second]\r\nDicFile=" + Dic("Second") +
                                        "\r\n");
        Dir->Write("Translation.ini", "[Second]\r\n&Start=S&econd start\r\nOK=Fine\r\n");
        Dir->Write("English.dic", "world\r\nhello\r\n");
        Dir->Write("Second.dic", "zeta\r\n");
        InitMyIniFile(Dir->File("lexora"));
    }

    void cleanup() {
        FreeDialogForms();
        DoneMyIniFile();
        Dir.reset();
    }

    void DefaultsWithoutSettingsFile() {
        auto form = MakeForm();
        QCOMPARE(form->StartLanguage(), std::string("Bulgarian"));
        QVERIFY(form->AutoCheck());
        ShowForm(*form);
        QCOMPARE(form->LargeListBox1->width(), 146);
        QCOMPARE(form->windowTitle(), QString("Bulgarian spelling"));
    }

    // A first start (no "Language" setting) takes the language of the
    // user's locale, as the C library picks the variable; Bulgarian when
    // Languages.ini has none for it.
    void FirstStartSpeaksTheLocalesLanguage_data() {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("language");
        QTest::newRow("exact tag") << ""
                                   << "en_GB.UTF-8"
                                   << ""
                                   << "Second";
        QTest::newRow("language part") << ""
                                       << "en_NZ.UTF-8"
                                       << ""
                                       << "English";
        QTest::newRow("LC_ALL before LANG") << "en_US.UTF-8"
                                            << "en_GB.UTF-8"
                                            << ""
                                            << "English";
        QTest::newRow("setting before locale") << ""
                                               << "en_US.UTF-8"
                                               << "Second"
                                               << "Second";
        QTest::newRow("C locale") << ""
                                  << "C.UTF-8"
                                  << ""
                                  << "Bulgarian";
        QTest::newRow("no language for it") << ""
                                            << "fr_FR.UTF-8"
                                            << ""
                                            << "Bulgarian";
    }

    void FirstStartSpeaksTheLocalesLanguage() {
        QFETCH(QString, lcAll);
        QFETCH(QString, lang);
        QFETCH(QString, setting);
        QFETCH(QString, language);
        Dir->Write("Languages.ini", "[English]\r\nDicFile=" + Dic("English") +
                                        "\r\nLocale=en_US\r\n[$Base]\r\nLocale=en_GB\r\n"
                                        "[Second]\r\nDicFile=" +
                                        Dic("Second") + "\r\nLocale=en_GB\r\n");
        if (!setting.isEmpty())
            Settings->WriteString("MainWindow", "Language", setting.toStdString());
        std::unique_ptr<TForm1> form;
        {
            const TLocaleVariables locale(lcAll.toUtf8(), lang.toUtf8());
            form = MakeForm();
        }
        QCOMPARE(QString::fromStdString(form->StartLanguage()), language);
    }

    void CommandLineNamesTheLanguage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("language");
        QTest::newRow("none, from the settings") << QStringList{} << "Second";
        QTest::newRow("one") << QStringList{"$Base"} << "$Base";
        QTest::newRow("two or more") << QStringList{"English", "x", "y"} << "English";
    }

    void CommandLineNamesTheLanguage() {
        QFETCH(QStringList, args);
        QFETCH(QString, language);
        Settings->WriteString("MainWindow", "Language", "Second");
        std::vector<std::string> list;
        for (const QString& arg : args)
            list.push_back(arg.toStdString());
        auto form = MakeForm(list);
        QCOMPARE(QString::fromStdString(form->StartLanguage()), language);
    }

    // A language that Languages.ini does not define serves the run but is not
    // kept for later starts, and its dictionary, which has no path, is not written.
    void OnlyDefinedLanguagesAreStored_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stored");
        QTest::newRow("undefined") << "Nowhere"
                                   << "Second";
        QTest::newRow("other letter case") << "english"
                                           << "english";
        QTest::newRow("left out of the menu") << "$Base"
                                              << "$Base";
    }

    void OnlyDefinedLanguagesAreStored() {
        QFETCH(QString, language);
        QFETCH(QString, stored);
        Settings->WriteString("MainWindow", "Language", "Second");
        auto form = MakeForm({language.toStdString(), "x"});
        ShowForm(*form);
        form->close();
        QCOMPARE(QString::fromStdString(Settings->ReadString("MainWindow", "Language", "")),
                 stored);
        QCOMPARE(Errors, std::vector<std::string>{});
    }

    void LanguageMenuLeavesOutDollarSections() {
        auto form = MakeForm();
        QCOMPARE(form->Sections(), (std::vector<std::string>{"English", "$Base", "Second"}));
        QStringList items;
        for (QAction* action : form->PopupMenu2->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{"English", "Second"}));
    }

    void LanguageMenuDecodesEachNameInItsOwnCodePage() {
        Dir->Write("Languages.ini", "[English]\r\nDicFile=" + Dic("English") +
                                        "\r\nCharSet=0\r\n"
                                        "[\xC1\xFA\xEB\xE3\xE0\xF0\xF1\xEA\xE8]\r\nCharSet=204\r\n"
                                        "[Polski \xB3\xB9\xBF]\r\nCharSet=238\r\n");
        auto form = MakeForm({"English", "two"});
        QStringList items;
        for (QAction* action : form->PopupMenu2->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{"English", QString::fromUtf8("Български"),
                                     QString::fromUtf8("Polski łąż")}));
    }

    void SwitchWritesTheDictionaryLeftBeforeLoadingTheNext() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        QCOMPARE(form->WordList()->GetCount(), 2);
        QVERIFY(form->WordList()->Add("added") >= 0);

        form->PopupMenu2->actions().at(1)->trigger();
        QCOMPARE(TTempDir::Read(Dic("English")), std::string("added\r\nhello\r\nworld\r\n"));
        QCOMPARE(form->windowTitle(), QString("Second spelling"));
        QCOMPARE(form->LargeListBox1->List(), static_cast<TLargeStringList*>(form->WordList()));
        QCOMPARE(form->WordList()->Get(0), std::string("zeta"));
        QCOMPARE(form->BitBtn2->text(), QString("S&econd start"));
        QCOMPARE(form->BitBtn3->text(), QString("&Continue"));
    }

    // While a language loads, the menu is gone from the screen (the window
    // has been drawn again without it) and the pointer shows the wait; after
    // the load, whether it failed or not, the pointer is back. An unreadable
    // dictionary makes the load report, which shows what holds during it.
    void LanguageSwitchClosesTheMenuAndWaitsVisibly_data() {
        QTest::addColumn<bool>("loads");
        QTest::newRow("load fails") << false;
        QTest::newRow("load succeeds") << true;
    }
    void LanguageSwitchClosesTheMenuAndWaitsVisibly() {
        QFETCH(bool, loads);
        if (!loads) {
            std::filesystem::remove(Dic("Second"));
            std::filesystem::create_directory(Dic("Second"));
        }
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        TPaintCounter paints;
        form->centralWidget()->installEventFilter(&paints);
        form->PopupMenu2->popup(form->LanguageMenuPoint());
        QVERIFY(QTest::qWaitForWindowExposed(form->PopupMenu2));
        bool reported = false, menuShown = true;
        int paintsBefore = 0;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        form->ErrorBox = [&](const std::string&) {
            reported = true;
            menuShown = form->PopupMenu2->isVisible();
            paintsBefore = paints.Count;
            if (const QCursor* shown = QApplication::overrideCursor()) cursor = shown->shape();
        };
        paints.Count = 0;
        form->PopupMenu2->actions().at(1)->trigger();
        QCOMPARE(QApplication::overrideCursor(), static_cast<QCursor*>(nullptr));
        QVERIFY(!form->PopupMenu2->isVisible());
        QCOMPARE(form->windowTitle(), QString("Second spelling"));
        QCOMPARE(reported, !loads);
        if (!loads) {
            QVERIFY(!menuShown);
            QVERIFY(paintsBefore > 0);
            QCOMPARE(cursor, Qt::WaitCursor);
        }
    }

    void SaveDictionaryWritesAndKeepsTheList() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->WordList()->Add("kept");
        form->SaveDictionary();
        QCOMPARE(TTempDir::Read(Dic("English")), std::string("hello\r\nkept\r\nworld\r\n"));
        QCOMPARE(form->LargeListBox1->List(), static_cast<TLargeStringList*>(form->WordList()));
        QVERIFY(form->WordList()->Contains("kept"));
    }

    void CloseWritesSettingsInOrderAndTheDictionary() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->WordList()->Add("zebra");
        form->SetAutoCheck(false);
        form->close();
        std::string ini = TTempDir::Read(Dir->File("lexora.ini"));
        std::vector<std::string> keys;
        for (const char* key : {"WindowState=", "Top=", "Left=", "Width=", "Height=", "PWidth=146",
                                "Language=English", "ClipboardAuto=0"})
            keys.push_back(key);
        size_t at = 0;
        for (const std::string& key : keys) {
            size_t found = ini.find(key, at);
            QVERIFY2(found != std::string::npos, (key + " in order in " + ini).c_str());
            at = found;
        }
        QCOMPARE(TTempDir::Read(Dic("English")), std::string("hello\r\nworld\r\nzebra\r\n"));
        QCOMPARE(form->WordList(), static_cast<TLangWordList*>(nullptr));
    }

    void SecondStartReadsSettingsBack() {
        Settings->WriteInteger("MainWindow", "PWidth", 200);
        Settings->WriteBool("MainWindow", "ClipboardAuto", false);
        Settings->WriteString("MainWindow", "Language", "English");
        auto form = MakeForm();
        ShowForm(*form);
        QCOMPARE(form->LargeListBox1->width(), 200);
        QVERIFY(!form->AutoCheck());
        QCOMPARE(form->windowTitle(), QString("English spelling"));
    }

    void UnreadableDictionaryIsReportedAndNeverOverwritten() {
        std::filesystem::remove(Dic("English"));
        std::filesystem::create_directory(Dic("English"));
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        QCOMPARE(Errors, (std::vector<std::string>{"Cannot open file " + Dic("English")}));
        QCOMPARE(form->WordList(), static_cast<TLangWordList*>(nullptr));
        QCOMPARE(form->LargeListBox1->List(), static_cast<TLargeStringList*>(nullptr));
        // Commands still work; every word is then unrecognised.
        form->RichEdit1->setPlainText("hello");
        form->ContinueClick();
        QCOMPARE(form->SelText(), std::string("hello"));
        AnswerMessageWhenShown(form.get());
        form->AddClick();
        QVERIFY(!form->Check().FChecking);
        form->close();
        QVERIFY(std::filesystem::is_directory(Dic("English")));
    }

    void FailedDictionaryWriteIsReportedAndTheSwitchCompletes() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->WordList()->Add("added");
        std::filesystem::remove(Dic("English"));
        std::filesystem::create_directory(Dic("English"));
        form->SetLanguage("Second");
        QCOMPARE(Errors, (std::vector<std::string>{"Cannot create file " + Dic("English")}));
        QCOMPARE(form->WordList()->Get(0), std::string("zeta"));
    }

    void AnotherProgramsCopyStartsTheCheck() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        QVERIFY(!form->Check().FChecking);
        QGuiApplication::clipboard()->setText("hello wrld again");
        QTRY_COMPARE(form->SelText(), std::string("wrld"));
        QCOMPARE(form->SelStart(), 6);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("wrld"));
        QCOMPARE(form->BrowserText(), std::string("wrld"));
        QVERIFY(form->Check().FChecking);
    }

    // The editor's byte view stands in for what the code page lacks; the
    // stopped word goes to the clipboard as the text has it, and the browser
    // shows it as it is looked up.
    void StopPutsTheWordOnTheClipboardAsTheTextHasIt() {
        EnglishWithLetters();
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        QGuiApplication::clipboard()->setText(QString::fromUtf8("he\u0301llo wo\u0300rld ﬂwrld"));
        QTRY_COMPARE(form->SelStart(), 0);
        QCOMPARE(form->SelLength(), 6);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("he\u0301llo"));
        QCOMPARE(form->BrowserText(), std::string("h\xE9llo"));
        form->ContinueClick();
        // A grave accent on o makes a letter the alphabet lacks, so the word
        // is unknown; a ligature is its letters.
        QCOMPARE(form->SelStart(), 7);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("wo\u0300rld"));
        form->ContinueClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("ﬂwrld"));
        QCOMPARE(form->BrowserText(), std::string("flwrld"));
        form->close();
    }

    // A later launch's arguments: its language, and with it alone a check of
    // the clipboard; a dialog of the check under way keeps the language.
    void AnotherLaunchTakesItsLanguageAndChecks() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->SetAutoCheck(false);
        QGuiApplication::clipboard()->setText("zeta hello");
        form->AnotherLaunch({"Second", "x"});
        QCOMPARE(form->Language()->Name, std::string("Second"));
        QCOMPARE(form->Text(), std::string());
        form->AnotherLaunch({"English"});
        QCOMPARE(form->Language()->Name, std::string("English"));
        QCOMPARE(form->SelText(), std::string("zeta"));

        bool answered = false;
        When(
            form.get(), [] { return MsgForm1 && MsgForm1->isVisible(); },
            [&form, &answered] {
                form->AnotherLaunch({"Second"});
                answered = true;
                MsgForm1->Button1->click();
            });
        UnblockLater(form.get());
        form->ContinueClick();
        QVERIFY(answered);
        QCOMPARE(form->Language()->Name, std::string("English"));
        QVERIFY(!form->isMinimized());
    }

    void OwnClipboardWritesStartNoCheck() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->RichEdit1->setPlainText("kept");
        form->CopyToClp("mine");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("mine"));
        QCOMPARE(form->Text(), std::string("kept"));
        QVERIFY(form->AutoCheck());

        // The end of the document copies the whole text and leaves AutoCheck on.
        form->RichEdit1->setPlainText("hello world");
        AnswerMessageWhenShown(form.get());
        form->StartClick();
        QCOMPARE(form->Text(), std::string("mine"));
    }

    void EndOfDocumentCopiesTheTextAndLeavesAutoCheckOn() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        // The copy runs the whole check, message included, before it returns.
        AnswerMessageWhenShown(form.get());
        QGuiApplication::clipboard()->setText("hello world");
        QTRY_VERIFY(!form->Check().FChecking && form->Text() == "hello world");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("hello world"));
        QVERIFY(form->AutoCheck());
        QCOMPARE(form->Text(), std::string("hello world"));
    }

    void CopyDuringTheEndMessageAsksThenChecksTheNewText() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->RichEdit1->setPlainText("hello world");
        bool asked = false;
        QTimer::singleShot(0, [&] {
            // Another program copies while "End of document." is open.
            QGuiApplication::clipboard()->setText("hello wrld");
        });
        QTimer::singleShot(50, [&] {
            asked = ConfitmForm1 && ConfitmForm1->isVisible();
            if (asked) ConfitmForm1->BitBtn1->click();
        });
        QTimer::singleShot(100, [] { MsgForm1->Button1->click(); });
        form->ContinueClick();
        QVERIFY(asked);
        // The new text is checked and its stop is kept; the old check copies nothing.
        QCOMPARE(form->Text(), std::string("hello wrld"));
        QCOMPARE(form->SelText(), std::string("wrld"));
        QVERIFY(form->Check().FChecking);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("wrld"));
    }

    // A check that another program's copy starts under the open "End of
    // document." shows its own message; with one argument the program ends
    // only after that message.
    void NestedCheckShowsItsOwnEndMessage_data() {
        QTest::addColumn<int>("arguments");
        QTest::newRow("two arguments") << 2;
        QTest::newRow("one argument") << 1;
    }

    void NestedCheckShowsItsOwnEndMessage() {
        QFETCH(int, arguments);
        auto form = MakeForm(arguments == 1 ? std::vector<std::string>{"English"}
                                            : std::vector<std::string>{"English", "two"});
        QGuiApplication::clipboard()->setText("hello world");
        QString nestedText;
        bool openWhileShown = false;
        bool outerClosed = false;
        When(
            form.get(), [] { return MsgForm1->isVisible(); },
            [] { QGuiApplication::clipboard()->setText("world hello"); });
        When(
            form.get(), [] { return ConfitmForm1->isVisible(); },
            [] { ConfitmForm1->BitBtn1->click(); });
        When(
            form.get(), [] { return SecondDialog(MsgForm1) != nullptr; },
            [&] {
                TMsgForm1* nested = SecondDialog(MsgForm1);
                nestedText = nested->Label1->text();
                openWhileShown = form->isVisible() && MsgForm1->isVisible();
                nested->Button1->click();
                When(
                    form.get(), [] { return SecondDialog(MsgForm1) == nullptr; },
                    [&] {
                        MsgForm1->Button1->click();
                        outerClosed = true;
                    });
            });
        UnblockLater(form.get());
        // With one argument the window checks the clipboard as it opens.
        form->show();
        if (arguments != 1) form->StartClick();
        QTRY_VERIFY(outerClosed);
        QCOMPARE(nestedText, QString("End of document."));
        QVERIFY(openWhileShown);
        QCOMPARE(form->Text(), std::string("world hello"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("world hello"));
        QVERIFY(!form->Check().FChecking);
        QCOMPARE(form->isVisible(), arguments != 1);
    }

    // A second copy while the "InCheck" question is open asks its own
    // question; the newest check keeps the editor whatever the first answer.
    void SecondCopyUnderTheQuestionIsAsked() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        QGuiApplication::clipboard()->setText("hello wrld");
        QTRY_COMPARE(form->SelText(), std::string("wrld"));

        int asked = 0;
        When(
            form.get(), [] { return ConfitmForm1->isVisible(); },
            [&] {
                ++asked;
                QGuiApplication::clipboard()->setText("hello wlrd");
            });
        When(
            form.get(), [] { return SecondDialog(ConfitmForm1) != nullptr; },
            [&] {
                ++asked;
                SecondDialog(ConfitmForm1)->BitBtn1->click();
                When(
                    form.get(), [] { return SecondDialog(ConfitmForm1) == nullptr; },
                    [] { ConfitmForm1->BitBtn1->click(); });
            });
        UnblockLater(form.get());
        QGuiApplication::clipboard()->setText("hello wrold");
        QCOMPARE(asked, 2);
        QCOMPARE(form->Text(), std::string("hello wlrd"));
        QCOMPARE(form->SelText(), std::string("wlrd"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("wlrd"));
        QVERIFY(form->Check().FChecking);
    }

    // The session commands of the options menu answer to their letters with
    // the menu closed: the translated one, else the English one; a button's
    // translated letter wins over a command's untranslated caption.
    void SessionCommandsAnswerToTheirLetters_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::newRow("English Alt+I") << "English" << int(Qt::Key_I) << "IgnoreAll";
        QTest::newRow("English Alt+P") << "English" << int(Qt::Key_P) << "ReplaceAll";
        QTest::newRow("English Alt+U") << "English" << int(Qt::Key_U) << "Undo";
        QTest::newRow("translated Alt+Q") << "Second" << int(Qt::Key_Q) << "IgnoreAll";
        QTest::newRow("translated, English Alt+I") << "Second" << int(Qt::Key_I) << "IgnoreAll";
        QTest::newRow("button's Alt+U wins") << "Second" << int(Qt::Key_U) << "Delete";
    }

    void SessionCommandsAnswerToTheirLetters() {
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(QString, command);
        Dir->Write("Translation.ini", "[Second]\r\n&Ignore all=&Qignore\r\n&Delete=&Usun\r\n");
        auto form = MakeForm({language.toStdString(), "x"});
        ShowForm(*form);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->RichEdit1->setFocus();
        QStringList done;
        const std::pair<QAction*, QString> actions[] = {{form->IgnoreAll1, "IgnoreAll"},
                                                        {form->ReplaceAll1, "ReplaceAll"},
                                                        {form->Undo1, "Undo"}};
        for (const auto& [action, name] : actions)
            connect(action, &QAction::triggered, this, [&done, name = name] { done << name; });
        connect(form->BitBtn5, &QPushButton::clicked, this, [&done] { done << "Delete"; });
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::AltModifier);
        QTRY_COMPARE(done, QStringList{command});
    }

    // Ctrl+Z takes a dictionary change back everywhere in the window but in
    // the editor, where it stays the editor's own undo of typing.
    void CtrlZUndoesTheDictionaryOutsideTheEditor() {
        auto form = MakeForm({"English", "x"});
        ShowForm(*form);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->SetBrowserText("hello");
        form->DeleteClick();
        QCOMPARE(form->WordList()->GetCount(), 1);

        form->RichEdit1->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Q);
        QCOMPARE(form->Text(), std::string("q"));
        QTest::keyClick(form->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->Text(), std::string());
        QCOMPARE(form->WordList()->GetCount(), 1);

        // The browser's edit field, which has an undo of its own, too.
        form->LargeListBox1->setFocus();
        QVERIFY(QApplication::focusWidget() != form->RichEdit1);
        QTest::keyClick(form->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->WordList()->GetCount(), 2);
        QCOMPARE(form->BrowserText(), std::string("hello"));
    }

    // The English accelerators work whatever the captions' language; where a
    // translated caption takes a letter, the translated accelerator keeps it.
    void EnglishAcceleratorsWorkBesideTranslatedOnes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("English, Alt+A") << "English" << int(Qt::Key_A) << "Add";
        QTest::newRow("English, Alt+D") << "English" << int(Qt::Key_D) << "Delete";
        QTest::newRow("translated, English Alt+A") << "Second" << int(Qt::Key_A) << "Add";
        QTest::newRow("translated, English Alt+C") << "Second" << int(Qt::Key_C) << "Continue";
        QTest::newRow("translated Alt+D wins") << "Second" << int(Qt::Key_D) << "Add";
        QTest::newRow("translated Alt+U") << "Second" << int(Qt::Key_U) << "Delete";
    }

    void EnglishAcceleratorsWorkBesideTranslatedOnes() {
        QFETCH(QString, language);
        QFETCH(int, key);
        QFETCH(QString, button);
        Dir->Write("Translation.ini", "[Second]\r\n&Add=&Dodaj\r\n&Delete=&Usun\r\n&Continue=&\xDC"
                                      "ber\r\n");
        auto form = MakeForm({language.toStdString(), "x"});
        ShowForm(*form);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->RichEdit1->setFocus();
        QStringList clicked;
        const std::pair<QPushButton*, QString> watched[] = {
            {form->BitBtn3, "Continue"}, {form->BitBtn4, "Add"}, {form->BitBtn5, "Delete"}};
        for (const auto& [watchedButton, name] : watched)
            connect(watchedButton, &QPushButton::clicked, this,
                    [&clicked, name = name] { clicked << name; });
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::AltModifier);
        QTRY_COMPARE(clicked, QStringList{button});
        QCOMPARE(form->Text(), std::string());
    }

    // An accelerator runs its command before the next event, once per press:
    // five quick presses are five commands (a delayed click that each press
    // restarted made one of them, and dropped the others).
    void EveryPressRunsItsCommandAtOnce_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        QTest::newRow("English caption") << "English" << int(Qt::Key_C);
        QTest::newRow("translated caption") << "Second" << int(Qt::Key_W);
        QTest::newRow("English letter beside translated") << "Second" << int(Qt::Key_C);
    }

    void EveryPressRunsItsCommandAtOnce() {
        QFETCH(QString, language);
        QFETCH(int, key);
        Dir->Write("Translation.ini", "[Second]\r\n&Continue=&Weiter\r\n");
        auto form = MakeForm({language.toStdString(), "x"});
        ShowForm(*form);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->RichEdit1->setFocus();
        int continued = 0;
        connect(form->BitBtn3, &QPushButton::clicked, this, [&continued] { ++continued; });
        QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(continued, 1);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(continued, 5);
        QTest::qWait(300);
        QCOMPARE(continued, 5);
        QVERIFY(!form->BitBtn3->isDown());
    }

    // The command buttons read as buttons at rest, not as a line of
    // underlined words: each has an outline darker than its face.
    void CommandButtonsAreDrawnAsButtons() {
        auto form = MakeForm({"English", "x"});
        ShowForm(*form);
        QStringList unframed;
        for (QPushButton* button : {form->BitBtn1, form->BitBtn2, form->BitBtn3, form->BitBtn4,
                                    form->BitBtn5, form->BitBtn6, form->BitBtn7, form->BitBtn8}) {
            const QImage picture = button->grab().toImage();
            const int middle = picture.height() / 2;
            const int edge = picture.pixelColor(0, middle).lightness();
            const int face = picture.pixelColor(3, middle).lightness();
            if (edge > face - 20) unframed << button->text();
        }
        QCOMPARE(unframed, QStringList());
    }

    void ViewerChainRelinks() {
        TRecordingViewer first;
        SetClipboardViewer(first.Handle());
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        QCOMPARE(form->NextViewer(), first.Handle());

        // A later viewer joins in front of the main window.
        TRecordingViewer front;
        front.Next = SetClipboardViewer(front.Handle());
        QCOMPARE(front.Next, form->Handle());

        form->SetAutoCheck(false);
        int before = first.Draws;
        QGuiApplication::clipboard()->setText("passed on");
        QTRY_COMPARE(first.Draws, before + 1);

        // The viewer after the main window leaves: the main window relinks.
        ChangeClipboardChain(first.Handle(), 0);
        QCOMPARE(form->NextViewer(), static_cast<HWND>(0));

        form->close();
        QCOMPARE(front.Next, static_cast<HWND>(0));
        ChangeClipboardChain(front.Handle(), 0);
    }

    // Under a Western locale (C.UTF-8) the browser's letter case still follows
    // the language: Я has no case in code page 1252.
    void BrowserCaseFollowsTheLanguageNotTheLocale() {
        SetSystemAnsiCodePage(1252);
        std::string upper, lower;
        for (int b = 0xC0; b <= 0xDF; ++b) {
            upper += static_cast<char>(b);
            lower += static_cast<char>(b + 0x20);
        }
        Dir->Write("Languages.ini", "[Bulgarian]\r\nDicFile=" + Dic("Bulgarian") +
                                        "\r\nCharSet=204\r\nUpLetters=" + upper +
                                        "\r\nLoLetters=" + lower + "\r\n");
        const std::string bulgaria = "\xC1\xFA\xEB\xE3\xE0\xF0\xE8\xFF"; // България
        Dir->Write("Bulgarian.dic", "\xE0\xE1\r\n" + bulgaria + "\r\n\xFF\xE4\xF0\xEE\r\n");
        auto form = MakeForm({"Bulgarian", "two"});
        ShowForm(*form);
        for (QChar c : QString::fromUtf8("БЪЛГАРИЯ")) {
            const auto key = Qt::Key(c.unicode());
            QTest::sendKeyEvent(QTest::Press, form->LargeListBox1->ComboBox, key, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, form->LargeListBox1->ComboBox, key, QString(c), {});
        }
        // Capitals sort first, so the entry is the first of the list.
        QCOMPARE(form->LargeListBox1->ItemIndex(), 0);
        QCOMPARE(form->BrowserText(), bulgaria);
    }

    // A wrong dictionary path shows on standard error, naming the file.
    void MissingDictionaryIsWarnedAboutOnStandardError() {
        Dir->Write("Languages.ini", "[Gone]\r\nDicFile=" + Dic("Gone") + "\r\n");
        const std::string errFile = Dir->File("stderr.txt");
        std::fflush(stderr);
        const int saved = dup(2);
        const int file = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, 2);
        close(file);
        {
            auto form = MakeForm({"Gone", "two"});
            ShowForm(*form);
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
        }
        const std::string err = TTempDir::Read(errFile);
        QVERIFY2(err.find("lexora: warning: dictionary file " + Dic("Gone") + " not found") !=
                     std::string::npos,
                 err.c_str());
    }

    // Long work in many small pieces shows its progress, lets the window
    // repaint and ends exactly as the same work done in one piece: the same
    // document, line ends, undo and first stop.
    void LongWorkShowsProgressAndEndsAsInOnePiece_data() {
        QTest::addColumn<QString>("text");
        // Whether the scan is long enough to report (a quarter megabyte).
        QTest::addColumn<bool>("longScan");
        QTest::newRow("lines") << QString("hello\r\nworld\nhello\rworld\r\n").repeated(40) +
                                      QString("hello world\n").repeated(25000) + "wrld"
                               << true;
        // One paragraph costs its whole layout at each step: a short one.
        QTest::newRow("one line") << QString("hello world ").repeated(500) + "wrld" << false;
        // Long enough to be held in several blocks joined softly.
        QTest::newRow("one long line")
            << QString("hello world ").repeated(7000) + "wrld " + QString("hello ").repeated(1000)
            << false;
        // A piece of 7 characters ends inside some of these pairs.
        QTest::newRow("pairs at the ends of pieces")
            << QString::fromUtf8("hello\r\nworld\xF0\x9F\x98\x80"
                                 "hello\r\n\r\nworld ")
                       .repeated(1000) +
                   "wrld"
            << false;
    }
    void LongWorkShowsProgressAndEndsAsInOnePiece() {
        QFETCH(QString, text);
        EnglishWithLetters();
        QFETCH(bool, longScan);
        struct TOutcome {
            QString Raw;
            std::string Text;
            int Start = 0, Length = 0;
            bool Undo = false;
            QStringList Shown;
        };
        auto run = [&](qsizetype step, int delay, TOutcome& outcome) {
            auto form = MakeForm({"English", "two"});
            ShowForm(*form);
            form->SetAutoCheck(false);
            form->RichEdit1->setPlainText("the old text");
            form->RichEdit1->PasteStep = step;
            form->ProgressDelay = delay;
            TPaintCounter paints;
            form->ProgressBar1->installEventFilter(&paints);
            connect(form->ProgressBar1, &QProgressBar::valueChanged, form.get(), [&] {
                if (form->statusBar()->isVisible()) outcome.Shown << form->ProgressLabel1->text();
            });
            QGuiApplication::clipboard()->setText(text);
            form->StartClick();
            outcome.Raw = form->RichEdit1->document()->toRawText();
            outcome.Text = form->Text();
            outcome.Start = form->SelStart();
            outcome.Length = form->SelLength();
            outcome.Undo = form->RichEdit1->document()->isUndoAvailable();
            if (!outcome.Shown.isEmpty()) QVERIFY(paints.Count > 0);
            // The bar goes once the work is done.
            QTRY_VERIFY(!form->statusBar()->isVisible());
        };
        TOutcome pieces, whole;
        run(7, 0, pieces);
        run(qsizetype(1) << 30, 1 << 30, whole);
        if (QTest::currentTestFailed()) return;
        QVERIFY(pieces.Shown.contains("Pasting"));
        QCOMPARE(pieces.Shown.contains("Checking"), longScan);
        QVERIFY(whole.Shown.isEmpty());
        QVERIFY(pieces.Raw == whole.Raw);
        QVERIFY(pieces.Text == whole.Text);
        QCOMPARE(pieces.Start, whole.Start);
        QCOMPARE(pieces.Length, whole.Length);
        QCOMPARE(pieces.Text.substr(std::size_t(pieces.Start), std::size_t(pieces.Length)),
                 std::string("wrld"));
        QCOMPARE(pieces.Undo, whole.Undo);
    }

    // A close while a long paste goes on stops it: the old text stays whole
    // (no half-pasted text), and the window closes as it always does.
    void CloseDuringLongWorkStopsItAndCloses() {
        EnglishWithLetters();
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->SetAutoCheck(false);
        form->RichEdit1->setPlainText("the old text");
        form->RichEdit1->PasteStep = 1000;
        form->ProgressDelay = 0;
        QGuiApplication::clipboard()->setText(QString("hello world ").repeated(50000) + "wrld");
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        form->StartClick();
        QCOMPARE(form->Text(), std::string("the old text"));
        QVERIFY(form->isVisible());
        QTRY_VERIFY(!form->isVisible());
        // Closed the normal way: the settings are written.
        QVERIFY(std::filesystem::exists(Dir->File("lexora.ini")));
    }

    // Another program's copy during a long paste is checked after it: the
    // first text's stop does not write over that copy, and the question
    // comes before the new text replaces the first.
    void CopyDuringLongWorkIsCheckedAfterIt() {
        EnglishWithLetters();
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        form->RichEdit1->PasteStep = 1000;
        form->ProgressDelay = 0;
        UnblockLater(form.get());
        bool asked = false;
        When(
            form.get(), [] { return ConfitmForm1 && ConfitmForm1->isVisible(); },
            [&] {
                asked = true;
                ConfitmForm1->BitBtn1->click();
            });
        // Once the paste has read the clipboard and goes on.
        When(
            form.get(), [&] { return form->ProgressBar1->value() > 0; },
            [] { QGuiApplication::clipboard()->setText("hello dgo"); });
        // Another program's copy runs the whole check before it returns.
        QGuiApplication::clipboard()->setText(QString("hello world\n").repeated(50000) + "wrld");
        QVERIFY(!asked);
        QCOMPARE(form->SelText(), std::string("wrld"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("hello dgo"));
        QTRY_VERIFY(asked);
        QTRY_COMPARE(form->Text(), std::string("hello dgo"));
        QCOMPARE(form->SelText(), std::string("dgo"));
    }

    void LanguageMenuNeverOpensOffScreen() {
        auto form = MakeForm();
        form->move(-500, -500);
        QPoint at = form->LanguageMenuPoint();
        QVERIFY(at.x() >= 0 && at.y() >= 0);
    }
};

QTEST_MAIN(TMainFormTest)
#include "MainFormTest.moc"
