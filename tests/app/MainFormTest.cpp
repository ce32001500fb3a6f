#include "app/MainForm.h"

#include "controls/LargeListBox.h"
#include "core/LangUnit.h"
#include "dialogs/ConfirmForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/MsgForm.h"

#include "platform/qt/ClipboardViewer.h"
#include "platform/qt/RichEditAdapter.h"
#include "settings/Transl.h"
#include "tests/TempDir.h"
#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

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

// Presses the message dialog's button once it is open.
void AnswerMessageWhenShown() {
    QTimer::singleShot(0, [] {
        if (MsgForm1 && MsgForm1->isVisible())
            MsgForm1->Button1->click();
        else
            AnswerMessageWhenShown();
    });
}

} // namespace

class TMainFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTempDir> Dir;
    std::vector<std::string> Errors;

    std::string Dic(const std::string& name) const { return Dir->File(name + ".dic"); }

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

    void LanguageMenuLeavesOutDollarSections() {
        auto form = MakeForm();
        QCOMPARE(form->Sections(), (std::vector<std::string>{"English", "$Base", "Second"}));
        QStringList items;
        for (QAction* action : form->PopupMenu2->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{"English", "Second"}));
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
        AnswerMessageWhenShown();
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
        AnswerMessageWhenShown();
        form->StartClick();
        QCOMPARE(form->Text(), std::string("mine"));
    }

    void EndOfDocumentCopiesTheTextAndLeavesAutoCheckOn() {
        auto form = MakeForm({"English", "two"});
        ShowForm(*form);
        QGuiApplication::clipboard()->setText("hello world");
        AnswerMessageWhenShown();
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

    void LanguageMenuNeverOpensOffScreen() {
        auto form = MakeForm();
        form->move(-500, -500);
        QPoint at = form->LanguageMenuPoint();
        QVERIFY(at.x() >= 0 && at.y() >= 0);
    }
};

QTEST_MAIN(TMainFormTest)
#include "MainFormTest.moc"
