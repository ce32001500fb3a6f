/*
 * Tests the message, confirmation and letter-case dialogs by opening each one modally and driving
 * it with simulated keys, clicks and close requests from inside its own event loop. A fake
 * main-window link supplies the caption, position and Add-button rectangle that the dialogs read.
 * Every test gets freshly created forms, so focus and last choices do not carry between tests.
 * Each test arms WhenModal before the blocking call; the queued action records what the open
 * dialog shows and then answers it, and the checks run once the call returns.
 */
#include "core/LangUnit.h"
#include "dialogs/ConfirmForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/MainWindowLink.h"
#include "dialogs/MsgForm.h"
#include "dialogs/WhichCase.h"
#include "settings/MyIniFile.h"
#include "settings/Transl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Stands in for the main window with fixed values; each test can change a field before opening a
// dialog, because the dialogs read these values whenever they show.
class TFakeMainWindow : public TMainWindowLink {
public:
    QString Caption() const override { return FCaption; }
    QPoint Position() const override { return FPosition; }
    QRect AddButtonBounds() const override { return FAddButton; }

    QString FCaption = "English spelling";
    QPoint FPosition{40, 30};
    QRect FAddButton{242, 0, 77, 27};
};

// Runs the action once the dialog is the active modal window. Should the
// dialog still be open a while later, it is closed so that a failing test
// cannot hang. Dropping the returned object cancels what has not run yet.
[[nodiscard]] std::unique_ptr<QObject> WhenModal(QDialog* dialog, std::function<void()> action) {
    // The timers are bound to this object, so destroying it removes any timer that has not fired
    // yet.
    auto context = std::make_unique<QObject>();
    QObject* ctx = context.get();
    // A zero-delay timer fires only when an event loop runs, which is the modal loop the dialog
    // starts once the caller blocks on it.
    QTimer::singleShot(0, ctx, [dialog, action, ctx] {
        // The 5 second watchdog is armed first, so it still runs if the wait below fails or the
        // action returns early from a failed QCOMPARE; closing with mrNone makes the blocking call
        // return.
        QTimer::singleShot(5000, ctx, [dialog] {
            if (dialog->isVisible()) dialog->done(mrNone);
        });
        // Waits up to 3 seconds for the dialog to be both the active modal widget and the active
        // window, so that keys and clicks reach it; on timeout the action is skipped and the
        // watchdog closes the dialog.
        if (QTest::qWaitFor(
                [dialog] {
                    return QApplication::activeModalWidget() == dialog && dialog->isActiveWindow();
                },
                3000))
            action();
    });
    return context;
}

// Returns an empty string when no widget has focus, so a comparison with a button name fails
// instead of dereferencing null.
QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

// Where a user clicks a radio item: on its circle.
void ClickItem(int index) {
    QRadioButton* item = WhichCase1->ItemButton(index);
    // x = 8 at half the height hits the indicator rather than the label text; this always targets
    // the global WhichCase1, not a form passed in.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
}

QStringList ItemTexts(const TWhichCase1& form) {
    QStringList texts;
    // The case dialog always offers exactly three items, so indices 0 to 2 cover them.
    for (int i = 0; i < 3; ++i)
        texts << QString::fromStdString(form.Item(i));
    return texts;
}

} // namespace

class TDialogsTest : public QObject {
    Q_OBJECT

private:
    TFakeMainWindow FMain;

private slots:
    void initTestCase() {
        // The macro gives the test data folder; the trailing slash is added so paths can be joined
        // onto AppDir directly.
        AppDir = LEXORA_DIALOGS_TEST_DATA "/";
        SetMainWindowLink(&FMain);
        InstallCaseChooser();
    }
    // Clears the link before FMain is destroyed with the test object.
    void cleanupTestCase() { SetMainWindowLink(nullptr); }
    void init() {
        // Restores the default caption, position and Add-button rectangle that an earlier test may
        // have changed.
        FMain = TFakeMainWindow();
        // New forms per test drop the focus and last case choice left by the previous test;
        // cleanup frees them again.
        CreateDialogForms(nullptr);
    }
    void cleanup() { FreeDialogForms(); }

    void textAreaHeight_data() {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<int>("textArea");
        // The expected area is lines × lineHeight × 3 / 2, with lines = textWidth / 335 + 1: here
        // 100 / 335 + 1 = 1 line, so 1 × 14 × 3 / 2 = 21.
        QTest::newRow("short message") << 100 << 14 << 21;
        // 700 / 335 + 1 = 3 lines, and 3 × 14 × 3 / 2 = 63.
        QTest::newRow("700 pixels, three lines") << 700 << 14 << 63;
        QTest::newRow("334 pixels, one line") << 334 << 14 << 21;
        // 335 is the first width that wraps: 335 / 335 + 1 = 2 lines, giving 42.
        QTest::newRow("335 pixels, two lines") << 335 << 14 << 42;
        // 1 × 13 × 3 / 2 = 39 / 2, which integer division truncates to 19.
        QTest::newRow("odd product rounds down") << 0 << 13 << 19;
    }
    void textAreaHeight() {
        QFETCH(int, textWidth);
        QFETCH(int, lineHeight);
        QFETCH(int, textArea);
        QCOMPARE(TMsgForm1::TextAreaHeight(textWidth, lineHeight), textArea);
    }

    void messageSizesItselfToText_data() {
        QTest::addColumn<int>("minimumWidth");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << 0 << 1;
        QTest::newRow("three lines") << 700 << 3;
    }
    void messageSizesItselfToText() {
        QFETCH(int, minimumWidth);
        QFETCH(int, lines);
        QFontMetrics metrics(MsgForm1->Label1->font());
        std::string text = "End of document.";
        // Repeats the sentence until it reaches the wanted pixel width in the label's font; with a
        // minimum of 0 the single sentence is kept.
        while (metrics.horizontalAdvance(QString::fromStdString(text)) < minimumWidth)
            text += " End of document.";
        const int width = metrics.horizontalAdvance(QString::fromStdString(text));
        // Guards the row: if the font makes the text wrap differently, the expected line count no
        // longer matches and the layout checks below would be meaningless.
        QCOMPARE(width / 335 + 1, lines);
        // Uses the same formula TextAreaHeight is expected to use, with the label font's real line
        // height.
        const int textArea = lines * metrics.height() * 3 / 2;

        QSize client, label;
        QRect panel;
        int buttonLeft = -1;
        QString caption, shown;
        auto driver = WhenModal(MsgForm1, [&] {
            client = MsgForm1->size();
            label = MsgForm1->Label1->size();
            panel = MsgForm1->Panel2->geometry();
            buttonLeft = MsgForm1->Button1->x();
            caption = MsgForm1->windowTitle();
            shown = MsgForm1->Label1->text();
            MsgForm1->Button1->click();
        });
        ShowMsg(text);
        // The expected client height adds 53 pixels to the text area, matching the button panel
        // placed at textArea + 12 with a height of 41.
        QCOMPARE(client, QSize(336, textArea + 53));
        QCOMPARE(label, QSize(325, textArea + 2));
        QCOMPARE(panel, QRect(0, textArea + 12, 335, 41));
        QCOMPARE(buttonLeft, 130);
        QCOMPARE(caption, FMain.FCaption);
        QCOMPARE(shown, QString::fromStdString(text));
    }

    // Escape leaves the message open; a window manager's close box that is
    // drawn anyway answers like the button instead of doing nothing.
    void messageClosesThroughItsButtonOrTheCloseBox_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("button") << false;
        QTest::newRow("close box") << true;
    }
    void messageClosesThroughItsButtonOrTheCloseBox() {
        QFETCH(bool, closeBox);
        bool openAfterEscape = false;
        auto driver = WhenModal(MsgForm1, [&] {
            QTest::keyClick(MsgForm1->windowHandle(), Qt::Key_Escape);
            openAfterEscape = MsgForm1->isVisible();
            if (closeBox)
                MsgForm1->close();
            else
                QTest::keyClick(MsgForm1->windowHandle(), Qt::Key_Return);
        });
        // Resetting the result first means mrOk below can only come from this showing.
        MsgForm1->setResult(mrNone);
        ShowMsg("End of document.");
        QVERIFY(openAfterEscape);
        QVERIFY(!MsgForm1->isVisible());
        // Both the Return key and a close request are expected to end the message with mrOk, while
        // Escape before them is expected to leave it open.
        QCOMPARE(MsgForm1->result(), int(mrOk));
    }

    void confirmAnswers_data() {
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("result");
        // Focus byte 1 puts the initial focus and the drawn default on BitBtn2, so Enter answers
        // No (false).
        QTest::newRow("No focused, Enter") << 1 << "Enter"
                                           << "BitBtn2" << false;
        QTest::newRow("No focused, Escape") << 1 << "Escape"
                                            << "BitBtn2" << false;
        QTest::newRow("No focused, Yes pressed") << 1 << "Yes"
                                                 << "BitBtn2" << true;
        // With focus byte 0 BitBtn1 is focused and default, so Enter answers Yes (true); Escape
        // and the close box give false either way.
        QTest::newRow("Yes focused, Enter") << 0 << "Enter"
                                            << "BitBtn1" << true;
        QTest::newRow("Yes focused, Escape") << 0 << "Escape"
                                             << "BitBtn1" << false;
        QTest::newRow("Yes focused, No pressed") << 0 << "No"
                                                 << "BitBtn1" << false;
        QTest::newRow("close box") << 0 << "Close"
                                   << "BitBtn1" << false;
    }
    void confirmAnswers() {
        QFETCH(int, focus);
        QFETCH(QString, answer);
        QFETCH(QString, focused);
        QFETCH(bool, result);
        QString focusAtOpen, caption, drawnDefault;
        auto driver = WhenModal(ConfitmForm1, [&] {
            focusAtOpen = FocusName();
            for (QPushButton* button : {ConfitmForm1->BitBtn1, ConfitmForm1->BitBtn2})
                if (button->isDefault()) drawnDefault += button->objectName();
            caption = ConfitmForm1->windowTitle();
            QWindow* window = ConfitmForm1->windowHandle();
            if (answer == "Enter")
                QTest::keyClick(window, Qt::Key_Return);
            else if (answer == "Escape")
                QTest::keyClick(window, Qt::Key_Escape);
            else if (answer == "Yes")
                QTest::mouseClick(ConfitmForm1->BitBtn1, Qt::LeftButton);
            else if (answer == "No")
                QTest::mouseClick(ConfitmForm1->BitBtn2, Qt::LeftButton);
            else
                ConfitmForm1->close();
        });
        QCOMPARE(Confirm("InCheck", static_cast<std::uint8_t>(focus)), result);
        QCOMPARE(focusAtOpen, focused);
        QCOMPARE(drawnDefault, focused);
        QCOMPARE(caption, FMain.FCaption);
        QCOMPARE(ConfitmForm1->Label1->text(), QString("InCheck"));
    }

    // Any focus byte but 0 and 1 leaves the focus where the last use put it.
    void confirmKeepsFocusForOtherValues() {
        auto first = WhenModal(
            ConfitmForm1, [] { QTest::keyClick(ConfitmForm1->windowHandle(), Qt::Key_Escape); });
        // This first call moves the focus to BitBtn2.
        QCOMPARE(Confirm("InCheck", 1), false);
        // Drops the first driver so its watchdog cannot fire during the second showing.
        first.reset();
        QString focusAtOpen;
        auto second = WhenModal(ConfitmForm1, [&] {
            focusAtOpen = FocusName();
            QTest::keyClick(ConfitmForm1->windowHandle(), Qt::Key_Return);
        });
        // Focus byte 2 is expected to keep BitBtn2 from the previous call, so Enter answers No.
        QCOMPARE(Confirm("InCheck", 2), false);
        QCOMPARE(focusAtOpen, QString("BitBtn2"));
    }

    void dialogsFollowTheLanguage() {
        // These captions are the texts the forms carry right after creation in init.
        QCOMPARE(MsgForm1->Button1->text(), QString("ДА"));
        QCOMPARE(ConfitmForm1->BitBtn2->text(), QString("НЕ"));

        // The expectations after loading this translation are that Button1 changes while the other
        // two texts stay as shown.
        LoadTranslation("Bulgarian");
        TranslateDialogForms(204);
        QCOMPARE(MsgForm1->Button1->text(), QString("Добре"));
        QCOMPARE(ConfitmForm1->BitBtn1->text(), QString("Yes"));
        QCOMPARE(WhichCase1->RadioGroup1->title(), QString("WhichCase"));

        LoadTranslation("English");
        TranslateDialogForms(0);
        QCOMPARE(MsgForm1->Button1->text(), QString("OK"));
        QCOMPARE(ConfitmForm1->BitBtn2->text(), QString("No"));
        QCOMPARE(WhichCase1->Button2->text(), QString("Add"));
        QCOMPARE(WhichCase1->Button1->text(), QString("Cancel"));
        QCOMPARE(WhichCase1->RadioGroup1->title(), QString("In which case?"));

        // The caption comes from the main window each time the dialog shows.
        FMain.FCaption = "Bulgarian spelling";
        QString caption;
        auto driver = WhenModal(MsgForm1, [&] {
            caption = MsgForm1->windowTitle();
            MsgForm1->Button1->click();
        });
        ShowMsg("End of document.");
        QCOMPARE(caption, FMain.FCaption);
    }

    // The font's character set decides how the bytes put on a dialog read.
    void textsAreDecodedInTheFontCharSet() {
        // The label text depends on how the current font character set decodes these bytes.
        ConfitmForm1->SetQuestion("\xC4\xE0?");
        QCOMPARE(ConfitmForm1->Label1->text(), QString("Да?"));
        // Changing the character set redecodes the stored question without a new SetQuestion call,
        // so the same bytes now read differently.
        ConfitmForm1->SetFontCharSet(0);
        QCOMPARE(ConfitmForm1->Label1->text(), QString("Äà?"));
        // A single ampersand is dropped, and a doubled one is shown as one literal ampersand.
        ConfitmForm1->SetQuestion("Save &changes && quit?");
        QCOMPARE(ConfitmForm1->Label1->text(), QString("Save changes & quit?"));
    }

    void askCaseOffersThreeForms_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        const QStringList house{"house", "House", "HOUSE"};
        QTest::newRow("House, lower case") << "House" << house << "0"
                                           << "house";
        QTest::newRow("House, Cancel") << "House" << house << "Cancel"
                                       << "";
        QTest::newRow("House, Escape") << "House" << house << "Escape"
                                       << "";
        QTest::newRow("House, close box") << "House" << house << "Close"
                                          << "";
        // The capitalised form raises only the first character and lowers the rest, so "mcDonald"
        // gives "Mcdonald".
        QTest::newRow("mcDonald, capitalised")
            << "mcDonald" << QStringList{"mcdonald", "Mcdonald", "MCDONALD"} << "1"
            << "Mcdonald";
        // For "x-Ray" only the leading x is raised, so the capitalised form is "X-ray".
        QTest::newRow("x-Ray, upper case")
            << "x-Ray" << QStringList{"x-ray", "X-ray", "X-RAY"} << "2"
            << "X-RAY";
    }
    void askCaseOffersThreeForms() {
        QFETCH(QString, word);
        QFETCH(QStringList, forms);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        TLanguage language("English");
        QStringList offered;
        auto driver = WhenModal(WhichCase1, [&] {
            offered = ItemTexts(*WhichCase1);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(WhichCase1->ItemButton(i)->text(), forms[i]);
            if (answer == "Cancel") {
                QTest::mouseClick(WhichCase1->Button1, Qt::LeftButton);
            } else if (answer == "Escape") {
                QTest::keyClick(WhichCase1->windowHandle(), Qt::Key_Escape);
            } else if (answer == "Close") {
                WhichCase1->close();
            } else {
                // Selects the item given as the answer by index, then presses Button2 to accept
                // it.
                ClickItem(answer.toInt());
                QTest::mouseClick(WhichCase1->Button2, Qt::LeftButton);
            }
        });
        // Cancel, Escape and the close box are all expected to return an empty string.
        QCOMPARE(QString::fromStdString(language.AskCase(word.toStdString())), result);
        QCOMPARE(offered, forms);
    }

    void askCaseSkipsDialog_data() {
        QTest::addColumn<QString>("word");
        // An empty or all-lowercase word is expected back unchanged, with no dialog shown.
        QTest::newRow("empty") << "";
        QTest::newRow("lower case") << "house";
    }
    void askCaseSkipsDialog() {
        QFETCH(QString, word);
        TLanguage language("English");
        bool shown = false;
        auto driver = WhenModal(WhichCase1, [&] {
            shown = true;
            WhichCase1->Button1->click();
        });
        const std::string result = language.AskCase(word.toStdString());
        // Cancels the queued action before the checks, so it cannot run inside a later modal loop
        // and set shown afterwards.
        driver.reset();
        QCOMPARE(QString::fromStdString(result), word);
        QVERIFY(!shown);
    }

    void askCaseKeepsLastChoice() {
        TLanguage language("English");
        int selectedAtOpen = -1;
        auto first = WhenModal(WhichCase1, [&] {
            // A freshly created dialog starts with item 1, the capitalised form, selected.
            selectedAtOpen = WhichCase1->ItemIndex();
            ClickItem(2);
            QTest::mouseClick(WhichCase1->Button2, Qt::LeftButton);
        });
        QCOMPARE(language.AskCase("House"), std::string("HOUSE"));
        QCOMPARE(selectedAtOpen, 1);
        first.reset();

        auto second = WhenModal(WhichCase1, [&] {
            // The second showing is expected to start on item 2, the choice made the first time.
            selectedAtOpen = WhichCase1->ItemIndex();
            QTest::keyClick(WhichCase1->windowHandle(), Qt::Key_Tab);
            QTest::keyClick(WhichCase1->windowHandle(), Qt::Key_Tab);
            // Two Tab presses are expected to move focus from the selected item to the Add button,
            // so Return accepts the kept upper-case choice.
            QTest::keyClick(WhichCase1->windowHandle(), Qt::Key_Return);
        });
        QCOMPARE(language.AskCase("Ray"), std::string("RAY"));
        QCOMPARE(selectedAtOpen, 2);
    }

    // Enter on a radio item must not press a button the user has not chosen.
    void caseDialogIgnoresEnterOnItems() {
        TLanguage language("English");
        bool openAfterEnter = false;
        bool buttonDrawnDefault = true;
        auto driver = WhenModal(WhichCase1, [&] {
            // Neither button may be drawn as default, because a default button would take the
            // Return key pressed on an item.
            buttonDrawnDefault =
                WhichCase1->Button1->isDefault() || WhichCase1->Button2->isDefault();
            QTest::keyClick(WhichCase1->windowHandle(), Qt::Key_Return);
            openAfterEnter = WhichCase1->isVisible();
            QTest::keyClick(WhichCase1->windowHandle(), Qt::Key_Escape);
        });
        // The Escape pressed after Return cancels, giving an empty string.
        QCOMPARE(language.AskCase("House"), std::string());
        QVERIFY(openAfterEnter);
        QVERIFY(!buttonDrawnDefault);
    }

    void caseDialogOpensOverAddButton_data() {
        QTest::addColumn<QPoint>("mainWindow");
        QTest::newRow("design place") << QPoint(4, 214);
        QTest::newRow("moved") << QPoint(300, 40);
    }
    void caseDialogOpensOverAddButton() {
        QFETCH(QPoint, mainWindow);
        // The dialog position must follow the main window wherever it is placed.
        FMain.FPosition = mainWindow;
        QPoint position;
        QString focusAtOpen;
        auto driver = WhenModal(WhichCase1, [&] {
            position = WhichCase1->pos();
            focusAtOpen =
                QApplication::focusWidget() == WhichCase1->ItemButton(1) ? "item 1" : FocusName();
            WhichCase1->Button1->click();
        });
        WhichCase1->Choose({"house", "House", "HOUSE"});
        // Button2 lies at 27, 5 in the dialog, the Add button at 242, 0 in the tool bar.
        QCOMPARE(position, mainWindow + QPoint(242 - 27, 0 - 5));
        QCOMPARE(focusAtOpen, QString("item 1"));
    }
};

// Creates the QApplication the dialogs need and runs every private slot as a test; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TDialogsTest)
#include "DialogsTest.moc"
