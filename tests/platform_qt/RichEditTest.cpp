/*
 * Tests TRichEdit, an editor that shows its Qt document as a byte string in one code page with CR
 * LF line ends (the byte view, read through Text) and maps byte offsets to document positions and
 * back. Each test gets a new 400 by 200 editor from init, using the Cyrillic code page, and
 * cleanup destroys it. The tests set text, selections and clipboard contents, then check the byte
 * view, the selection offsets, and what paste and copy produce. Switching to code page 0 and back
 * makes the editor build the byte view afresh, so the view it kept in step with edits can be
 * compared with a fresh one; ByteViewBuilds counts those builds to show that an edit was folded in
 * where it happened. Long lines are held in blocks joined softly, and several tests edit at such a
 * join.
 */
#include "platform/qt/RichEditAdapter.h"

#include "tests/platform_qt/PlatformQtTests.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

Q_DECLARE_METATYPE(std::string)

namespace {

// init passes this to SetDefaultCharSet, so every test starts in this code page unless it sets
// another.
constexpr std::uint8_t Cyrillic = 204; // code page 1251

// Each row: how the clipboard is filled.
enum class TClip { Plain, Html, HtmlAndPlain, OtherFormat, Nothing };

// setMimeData gives the QMimeData to the clipboard, which takes ownership of it. Nothing leaves an
// empty QMimeData with no formats, and OtherFormat offers only binary data, with neither text nor
// HTML.
void FillClipboard(TClip kind, const QString& html, const QString& plain) {
    auto* data = new QMimeData;
    switch (kind) {
    case TClip::Plain:
        data->setText(plain);
        break;
    case TClip::Html:
        data->setHtml(html);
        break;
    case TClip::HtmlAndPlain:
        data->setHtml(html);
        data->setText(plain);
        break;
    case TClip::OtherFormat:
        data->setData(QStringLiteral("application/octet-stream"), QByteArray("\x01\x02", 2));
        break;
    case TClip::Nothing:
        break;
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

// What the byte view holds for an ASCII text: each line end CR LF, each
// character beyond the BMP '?'.
std::string BytesOf(const QString& text) {
    std::string bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A CR followed by LF counts as one line end, and a lone CR or a lone LF also becomes
            // CR LF; "a\rb\nc" gives "a\r\nb\r\nc".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            bytes += "\r\n";
        } else if (c.isHighSurrogate()) {
            // The high half and the low half after it make one '?', so the byte view has one
            // offset for each pair.
            bytes += '?';
            ++i;
        } else {
            bytes += static_cast<char>(c.unicode());
        }
    }
    return bytes;
}

// Ways to edit a long line at and across the first soft join in it.
enum class TJoinEdit {
    // Each member names one edit that longLinesComeBackWhole makes near the first soft join;
    // longLinesComeBackWhole_data pairs it with the text that the edit should leave.
    None,
    ReplaceAcross,
    ReplaceEndingAtJoin,
    TypeAtJoin,
    EnterAtJoin,
    EnterInsideBlock,
    EnterOverSelection,
    BackspaceAtJoin,
    DeleteBeforeJoin,
    PasteAcross,
    UndoRedoReplace,
    UndoEnter
};

} // namespace

// Lets TJoinEdit, and TClip below, be the types of QTest data columns.
Q_DECLARE_METATYPE(TJoinEdit)

namespace {} // namespace

Q_DECLARE_METATYPE(TClip)

class TRichEditTest : public QObject {
    Q_OBJECT

private slots:
    // The fixed size lays the viewport out before any test shows the editor.
    void init() {
        FEdit = std::make_unique<TRichEdit>();
        FEdit->resize(400, 200);
        FEdit->SetDefaultCharSet(Cyrillic);
    }
    void cleanup() { FEdit.reset(); }

    // Paragraphs and <br> both end a line with CR LF, each table cell ends one too, and the end of
    // the table adds one more, which is the empty line before "d". An empty document gives an
    // empty string.
    void textHasCrLfLineBreaks_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<std::string>("text");
        QTest::newRow("paragraphs")
            << "<p>ab</p><p>cd</p><p>ef</p>" << std::string("ab\r\ncd\r\nef");
        QTest::newRow("line break inside a paragraph")
            << "<p>ab<br>cd</p><p>ef</p>" << std::string("ab\r\ncd\r\nef");
        QTest::newRow("table cells end lines")
            << "<p>a</p><table><tr><td>b</td><td>c</td></tr></table><p>d</p>"
            << std::string("a\r\nb\r\nc\r\n\r\nd");
        QTest::newRow("empty") << "" << std::string();
    }
    void textHasCrLfLineBreaks() {
        QFETCH(QString, html);
        QFETCH(std::string, text);
        FEdit->setHtml(html);
        QCOMPARE(FEdit->Text(), text);
    }

    // The text becomes "ab\r\ncd\r\n\r\nef", 12 bytes. The rows with readStart or readLength
    // different from start or length show how the editor moves offsets it cannot take as given.
    void selectionOffsets_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("readStart");
        QTest::addColumn<int>("readLength");
        QTest::addColumn<std::string>("selText");
        // Text: "ab\r\ncd\r\n\r\nef", 12 offsets.
        QTest::newRow("first word") << 0 << 2 << 0 << 2 << std::string("ab");
        QTest::newRow("across a line break") << 1 << 4 << 1 << 4 << std::string("b\r\nc");
        QTest::newRow("second line") << 4 << 2 << 4 << 2 << std::string("cd");
        QTest::newRow("after an empty line") << 10 << 2 << 10 << 2 << std::string("ef");
        // Offset 3 lies between CR and LF, so it reads back as 2, the offset before the CR; a
        // selection ending there is cut back to 2 in the same way.
        QTest::newRow("caret between CR and LF") << 3 << 0 << 2 << 0 << std::string();
        QTest::newRow("selection ending between CR and LF")
            << 0 << 3 << 0 << 2 << std::string("ab");
        QTest::newRow("caret at the end") << 12 << 0 << 12 << 0 << std::string();
        // A start past the end is clamped to 12 and a negative start to 0; a length past the end
        // is cut to the end of the text.
        QTest::newRow("caret past the end") << 100 << 0 << 12 << 0 << std::string();
        QTest::newRow("length past the end") << 10 << 50 << 10 << 2 << std::string("ef");
        QTest::newRow("negative start") << -5 << 1 << 0 << 1 << std::string("a");
    }
    void selectionOffsets() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, readStart);
        QFETCH(int, readLength);
        QFETCH(std::string, selText);
        FEdit->setPlainText("ab\ncd\n\nef");
        FEdit->SetSelStart(start);
        // SetSelStart leaves an empty selection, so SetSelLength counts from the new start.
        QCOMPARE(FEdit->SelLength(), 0);
        FEdit->SetSelLength(length);
        QCOMPARE(FEdit->SelStart(), readStart);
        QCOMPARE(FEdit->SelLength(), readLength);
        QCOMPARE(FEdit->SelText(), selText);
    }

    // Every cursor position survives the trip to an offset and back.
    void offsetsAndPositionsRoundTrip() {
        // The emoji takes two document positions but one byte, and the <br> and the empty
        // paragraph test line ends inside and between blocks.
        FEdit->setHtml(QString::fromUtf8("<p>a😀b<br>c</p><p></p><p>Ωd</p>"));
        // characterCount includes the document's final separator, so positions runs from 0 to the
        // end position, and both ends are checked.
        int positions = FEdit->document()->characterCount() - 1;
        std::vector<int> offsets;
        for (int p = 0; p <= positions; ++p) {
            // The position of a low surrogate lies inside a pair and has no offset of its own.
            if (QChar(FEdit->document()->characterAt(p)).isLowSurrogate()) continue;
            int offset = FEdit->OffsetOfPosition(p);
            offsets.push_back(offset);
            QCOMPARE(FEdit->PositionOfOffset(offset), p);
        }
        // Offsets never go down as positions rise, and the end position maps to the length of the
        // byte view.
        QVERIFY(std::is_sorted(offsets.begin(), offsets.end()));
        QCOMPARE(offsets.back(), static_cast<int>(FEdit->Text().size()));
    }

    void charactersOutsideTheCodePage() {
        // Counted in bytes: "Мир" takes 0 to 2, the space 3, Ω one marker byte at 4, "mega" 5 to
        // 8, the space 9, the emoji one '?' at 10 and x 11.
        FEdit->setPlainText(QString::fromUtf8("Мир Ωmega 😀x"));
        // A letter the code page lacks is a marker that keeps its word whole.
        QCOMPARE(FEdit->Text(), std::string("\xCC\xE8\xF0 \x08mega ?x"));
        FEdit->SetSelStart(5);
        FEdit->SetSelLength(4);
        QCOMPARE(FEdit->SelText(), std::string("mega"));
        // The bytes are read in the current code page and replace just "mega"; the Ω before them
        // and the text after them stay as they were.
        FEdit->SetSelTextBuf("\xEC\xE5\xE3\xE0");
        QCOMPARE(FEdit->toPlainText(), QString::fromUtf8("Мир Ωмега 😀x"));
        // One offset for the character beyond the BMP.
        FEdit->SetSelStart(11);
        FEdit->SetSelLength(1);
        QCOMPARE(FEdit->SelText(), std::string("x"));

        // Another code page reads the same text anew.
        FEdit->SetSelectionCharSet(0);
        QCOMPARE(FEdit->Text(), std::string("\x08\x08\x08 \x08\x08\x08\x08\x08 ?x"));
        QCOMPARE(FEdit->toPlainText(), QString::fromUtf8("Мир Ωмега 😀x"));
    }

    // The byte view is the check's word view: stress marks and letters
    // built on one the code page has fold, ligatures are their byte.
    void byteViewFoldsForTheCheck() {
        // Each letter, each combining mark, the ligature and the letter beyond the BMP takes one
        // byte, as the expected string shows, so the offsets stay in step with the characters.
        FEdit->setPlainText(QString::fromUtf8("про\u0301мѐни и\u0306 ﬁ ʼ 𝐀b 😀"));
        // A letter beyond the Basic Multilingual Plane is one byte too.
        QCOMPARE(FEdit->Text(),
                 std::string("\xEF\xF0\xEE\x07\xEC\xE5\xED\xE8 \xE9\x07 \x04 \x92 \x08"
                             "b ?"));
        // The word in the editor's own characters.
        QCOMPARE(FEdit->CharsAt(0, 8), QString::fromUtf8("про\u0301мѐни"));
        // CharsAt takes an offset and length in the byte view and returns the document characters
        // behind them; offsets 9 and 10 give the letter and its combining mark.
        QCOMPARE(FEdit->CharsAt(9, 2), QString::fromUtf8("и\u0306"));
    }

    // Typing or deleting a combining mark changes the letter before it,
    // and so does a letter typed before a mark, without reading the whole
    // text again.
    void markEditsChangeTheLetterBeforeIt() {
        // The mark at the end follows a space, so it keeps a byte of its own.
        FEdit->setPlainText(QString::fromUtf8("ии \u0306"));
        QCOMPARE(FEdit->Text(), std::string("\xE8\xE8 \x07"));
        // Every edit below must be folded into the kept view; the count of builds must not change.
        const int builds = FEdit->ByteViewBuilds();
        QTextCursor cursor(FEdit->document());
        cursor.setPosition(1);
        // Inserting a mark after the first letter changes that letter's byte and adds the mark's
        // byte; removing the mark at 562 brings the old byte back.
        cursor.insertText(QString::fromUtf8("\u0306"));
        QCOMPARE(FEdit->Text(), std::string("\xE9\x07\xE8 \x07"));
        cursor.setPosition(1);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(FEdit->Text(), std::string("\xE8\xE8 \x07"));
        cursor.setPosition(3);
        // A letter typed before the lone mark changes too, as the expected byte at offset 3 shows.
        cursor.insertText(QString::fromUtf8("и"));
        QCOMPARE(FEdit->Text(), std::string("\xE8\xE8 \xE9\x07"));
        cursor.setPosition(3);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(FEdit->Text(), std::string("\xE8\xE8 \x07"));
        QCOMPARE(FEdit->ByteViewBuilds(), builds);
    }

    // The text becomes "ab cd\r\nef", and caret is the offset right after the inserted bytes once
    // their line ends are converted.
    void setSelTextBufLeavesCaretAfterInsertion_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<std::string>("inserted");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<int>("caret");
        // Text: "ab cd\r\nef"
        QTest::newRow("replace a word")
            << 3 << 2 << std::string("xyz") << std::string("ab xyz\r\nef") << 6;
        QTest::newRow("insert at the caret")
            << 2 << 0 << std::string("!") << std::string("ab! cd\r\nef") << 3;
        QTest::newRow("delete with empty text")
            << 0 << 3 << std::string() << std::string("cd\r\nef") << 0;
        QTest::newRow("insert a line break")
            << 1 << 0 << std::string("1\r\n2") << std::string("a1\r\n2b cd\r\nef") << 5;
        // Start 7, length 2 selects "ef". The lone LF is written as CR LF, so the four bytes
        // "g\r\nh" put the caret at 7 + 4 = 11.
        QTest::newRow("lone LF becomes a line break")
            << 7 << 2 << std::string("g\nh") << std::string("ab cd\r\ng\r\nh") << 11;
        // Offsets 4 to 7 are "d\r\ne", so the line break goes with them and the two lines become
        // one.
        QTest::newRow("replace across the line break")
            << 4 << 4 << std::string("-") << std::string("ab c-f") << 5;
    }
    void setSelTextBufLeavesCaretAfterInsertion() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(std::string, inserted);
        QFETCH(std::string, text);
        QFETCH(int, caret);
        FEdit->setPlainText("ab cd\nef");
        FEdit->SetSelStart(start);
        FEdit->SetSelLength(length);
        FEdit->SetSelTextBuf(inserted);
        QCOMPARE(FEdit->Text(), text);
        QCOMPARE(FEdit->SelStart(), caret);
        QCOMPARE(FEdit->SelLength(), 0);
    }

    // whole selects from 0 with a length of 100, which is clamped to the whole text; otherwise
    // offsets 5 to 7, "old", are replaced.
    void paste_data() {
        QTest::addColumn<TClip>("clip");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<std::string>("text");
        const std::string before = "keep old keep";
        QTest::newRow("plain text over everything")
            << TClip::Plain << QString() << "new\ntext" << true << std::string("new\r\ntext");
        QTest::newRow("plain text over a word")
            << TClip::Plain << QString() << "new" << false << std::string("keep new keep");
        QTest::newRow("rich text") << TClip::Html << "<p>one</p><p><b>two</b></p>" << QString()
                                   << true << std::string("one\r\ntwo");
        QTest::newRow("rich text over a word")
            << TClip::Html << "<i>new</i>" << QString() << false << std::string("keep new keep");
        QTest::newRow("rich text preferred") << TClip::HtmlAndPlain << "<p>rich</p>"
                                             << "plain" << true << std::string("rich");
        QTest::newRow("empty rich text falls back to plain")
            << TClip::HtmlAndPlain << QString() << "plain" << true << std::string("plain");
        // With both formats offered and HTML this large, the plain text is what gets pasted.
        QTest::newRow("huge rich text pastes as its plain text")
            << TClip::HtmlAndPlain << QString("<p>rich</p>").repeated(300000) << "plain" << true
            << std::string("plain");
        // The QString is made with an explicit length of 3, so the NUL inside it is part of the
        // paste and of the byte view.
        QTest::newRow("NUL bytes kept") << TClip::Plain << QString() << QString::fromUtf8("a\0b", 3)
                                        << true << std::string("a\0b", 3);
        QTest::newRow("no text format")
            << TClip::OtherFormat << QString() << QString() << true << before;
        QTest::newRow("empty text") << TClip::Plain << QString() << QString() << true << before;
        QTest::newRow("empty clipboard")
            << TClip::Nothing << QString() << QString() << true << before;
    }
    void paste() {
        QFETCH(TClip, clip);
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(bool, whole);
        QFETCH(std::string, text);
        FEdit->setPlainText("keep old keep");
        int start = whole ? 0 : 5;
        FEdit->SetSelStart(start);
        FEdit->SetSelLength(whole ? 100 : 3);
        FillClipboard(clip, html, plain);
        FEdit->PasteFromClipboard();
        QCOMPARE(FEdit->Text(), text);
        // A paste that left the text as it was is not checked for the selection. Every other paste
        // must leave the caret at the start of the replaced part.
        if (text != "keep old keep") {
            QCOMPARE(FEdit->SelStart(), start);
            QCOMPARE(FEdit->SelLength(), 0);
        }
    }

    // Pasted rich text that names an image, a style sheet and a link loads
    // none of them, whichever way it is pasted.
    void pasteLoadsNothingTheTextNames_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("paste command") << false;
        QTest::newRow("Ctrl+V") << true;
    }
    // Builds a 300 by 300 picture and a style sheet that would turn paragraphs red at 200px, names
    // them in pasted HTML along with a second image and a link, and checks that none of them
    // touched the document.
    void pasteLoadsNothingTheTextNames() {
        QFETCH(bool, byKey);
        QTemporaryDir dir;
        QImage big(300, 300, QImage::Format_RGB32);
        big.fill(Qt::blue);
        QString picture = dir.filePath("big.png");
        QVERIFY(big.save(picture));
        QString sheet = dir.filePath("red.css");
        QFile css(sheet);
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { color: #ff0000; font-size: 200px }");
        css.close();
        QString html =
            QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"
                           "</head><body><p>word</p><img src=\"%2\"><img src=\"/etc/passwd\">"
                           "<p><a href=\"http://example.invalid/page\">link</a></p></body></html>")
                .arg(QUrl::fromLocalFile(sheet).toString(),
                     QUrl::fromLocalFile(picture).toString());
        FillClipboard(TClip::Html, html, QString());

        FEdit->show();
        QVERIFY(QTest::qWaitForWindowExposed(FEdit.get()));
        if (byKey) {
            FEdit->setFocus();
            QTest::keyClick(FEdit.get(), Qt::Key_V, Qt::ControlModifier);
        } else {
            FEdit->SelectAll();
            FEdit->PasteFromClipboard();
        }
        FEdit->grab(); // lays out and paints, which is when images are asked for
        QCoreApplication::processEvents();

        // The text and the link's address are pasted; only what the HTML would load from outside
        // is kept out.
        QVERIFY(FEdit->toPlainText().contains("word"));
        QVERIFY(FEdit->toHtml().contains("http://example.invalid/page"));
        QTextCursor word = FEdit->document()->find("word");
        // With the style sheet applied, "word" would be red and 200px, so neither may hold.
        QVERIFY(word.charFormat().foreground().color() != QColor(255, 0, 0));
        QVERIFY(word.charFormat().fontPointSize() < 100);
        // A loaded picture would make the document at least 300 pixels high.
        QVERIFY2(FEdit->document()->size().height() < 200,
                 qPrintable(QString::number(FEdit->document()->size().height())));
        // The resource lookup must not give back the 300 pixel wide picture; an image the document
        // never loaded has width 0.
        QImage shown = FEdit->document()
                           ->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture))
                           .value<QImage>();
        QVERIFY(shown.width() < 300);
    }

    // The rich formats are made when asked for: from the text as it was
    // copied, also when it has changed since.
    void copyPutsRichAndPlainText_data() {
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed since the copy") << true;
    }
    // The first four bytes are "one ", and Ω outside the code page takes one byte, so offsets 4 to
    // 7 select "Ωtwo".
    void copyPutsRichAndPlainText() {
        QFETCH(bool, changedSince);
        FEdit->setHtml(QString::fromUtf8("<p>one <b>Ωtwo</b> three</p>"));
        FEdit->SetSelStart(4);
        FEdit->SetSelLength(4);
        // The MIME data is read only after the optional edit, which replaces the first 8 bytes
        // with "new" and so removes the copied text from the document.
        FEdit->CopyToClipboard();
        if (changedSince) {
            FEdit->SetSelStart(0);
            FEdit->SetSelLength(8);
            FEdit->SetSelTextBuf("new");
        }
        // Both rows must give the copied characters; only the bold at 735 depends on whether the
        // text has changed since.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QString::fromUtf8("Ωtwo"));
        QVERIFY(data->hasHtml());
        QTextDocument fromHtml;
        fromHtml.setHtml(data->html());
        QCOMPARE(fromHtml.toPlainText(), QString::fromUtf8("Ωtwo"));
        // The bold survives while the text is unchanged.
        QCOMPARE(data->html().contains("font-weight"), !changedSince);
    }

    // The plain-text copy of a pasted text gives back every character and
    // line end as it came, also around the changes made to it afterwards.
    void copyGivesThePlainTextBackAsItCame_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("expected");
        const QString nbsp(QChar(0x00A0)), lineSep(QChar(0x2028)), paraSep(QChar(0x2029));
        QTest::newRow("no-break space") << "a" + nbsp + "b" << 0 << "a" + nbsp + "b";
        QTest::newRow("line separator") << "a" + lineSep + "b" << 0 << "a" + lineSep + "b";
        QTest::newRow("paragraph separator") << "a" + paraSep + "b" << 0 << "a" + paraSep + "b";
        QTest::newRow("tabs") << "a\tb\t\tc" << 0 << "a\tb\t\tc";
        QTest::newRow("CR LF") << "a\r\nb\r\n" << 0 << "a\r\nb\r\n";
        QTest::newRow("LF") << "a\nb\n\nc" << 0 << "a\nb\n\nc";
        QTest::newRow("lone CR and mixed ends") << "a\rb\r\nc\nd" << 0 << "a\rb\r\nc\nd";
        QTest::newRow("frame marks")
            << "a" + QString(QChar(0xFDD0)) + "b" << 0 << "a" + QString(QChar(0xFDD0)) + "b";
        QTest::newRow("outside the code page")
            << QString::fromUtf8("Мир ω 😀 x") << 0 << QString::fromUtf8("Мир ω 😀 x");
        QTest::newRow("everything, first word replaced")
            << "wrnog" + nbsp + "a\tb" + lineSep + "c\r\nd" + paraSep + QString::fromUtf8("ω\n")
            << 1
            << "wrong" + nbsp + "a\tb" + lineSep + "c\r\nd" + paraSep + QString::fromUtf8("ω\n");
        // A paragraph long enough that the editor keeps its layout.
        QTest::newRow("long paragraph, first word replaced")
            << "wrnog" + QString(" a\tb" + nbsp).repeated(20000) + "\r\nc" << 1
            << "wrong" + QString(" a\tb" + nbsp).repeated(20000) + "\r\nc";
        // A line typed into a text ends as the text's first line does.
        QTest::newRow("Return typed in a CR LF text") << "ab cd\r\nef" << 2 << "ab\r\n cd\r\nef";
        QTest::newRow("Return typed in an LF text") << "ab cd\nef" << 2 << "ab\n cd\nef";
        // The pasted "1\n2" keeps its LF although the text around it uses CR LF, so the line ends
        // of each piece come back as they were pasted.
        QTest::newRow("text pasted into a line") << "ab\r\ncd\r\n"
                                                 << 3 << "a1\n2" + nbsp + "b\r\ncd\r\n";
    }
    void copyGivesThePlainTextBackAsItCame() {
        QFETCH(QString, given);
        QFETCH(int, edit);
        QFETCH(QString, expected);
        // Code page 0 for these rows; Ω and the Cyrillic letters still come back in the plain
        // copy, because the copy is made from the document and not from the byte view.
        FEdit->SetDefaultCharSet(0);
        FEdit->SelectAll();
        FillClipboard(TClip::Plain, QString(), given);
        FEdit->PasteFromClipboard();
        switch (edit) {
        case 1:
            FEdit->SetSelStart(0);
            FEdit->SetSelLength(5);
            FEdit->SetSelTextBuf("wrong");
            break;
        case 2:
            FEdit->SetSelStart(2);
            // The key goes through the editor's own key handling, which picks CR LF or LF from the
            // text's first line end.
            QTest::keyClick(FEdit.get(), Qt::Key_Return);
            break;
        case 3:
            // Qt's own paste() is used here, not PasteFromClipboard, so that path has to keep the
            // pasted line ends as well.
            FillClipboard(TClip::Plain, QString(), "1\n2" + QString(QChar(0x00A0)));
            FEdit->SetSelStart(1);
            FEdit->paste();
            break;
        }
        FEdit->SelectAll();
        FEdit->CopyToClipboard();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), expected);
        // The rich formats of the editor's copy are there as well.
        QCOMPARE(data->formats(), QStringList({"text/plain", "text/html",
                                               "application/vnd.oasis.opendocument.text"}));
        QTextDocument fromHtml;
        fromHtml.setHtml(data->html());
        // The HTML must hold the same characters as the document, such as the no-break space and
        // the line separator, apart from paragraph separators, which stand for block ends.
        QCOMPARE(fromHtml.toRawText().remove(QChar(0x2029)),
                 FEdit->document()->toRawText().remove(QChar(0x2029)));
        // The ODF format is a zip archive, which begins with the bytes "PK".
        QVERIFY(data->data("application/vnd.oasis.opendocument.text").startsWith("PK"));
    }

    // Rich text copied comes back with its no-break spaces and line
    // separators in the plain text, too.
    void copyOfRichTextKeepsItsCharacters() {
        // The <br> comes back as U+2028 and &nbsp; as U+00A0; each paragraph and cell ends with
        // "\n", and the table adds an empty line after itself.
        FillClipboard(TClip::Html,
                      "<p>a&nbsp;b<br>c</p><table><tr><td>x</td><td>y</td></tr></table><p>d</p>",
                      QString());
        FEdit->SelectAll();
        FEdit->PasteFromClipboard();
        FEdit->SelectAll();
        FEdit->CopyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(),
                 QString("a") + QChar(0x00A0) + "b" + QChar(0x2028) + "c\nx\ny\n\nd");
    }

    // Random edits of every kind; after each, the byte view kept in step
    // equals one built afresh from the document, offsets included.
    void byteViewFollowsEveryChange_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<bool>("longLine");
        for (unsigned seed = 1; seed <= 40; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed << false;
        // Also with a line held in blocks joined softly.
        for (unsigned seed = 41; seed <= 50; ++seed)
            QTest::newRow(qPrintable(QString("%1, long line").arg(seed))) << seed << true;
    }
    void byteViewFollowsEveryChange() {
        QFETCH(unsigned, seed);
        QFETCH(bool, longLine);
        FEdit->setHtml(QString::fromUtf8("<p>ab😀c</p><p>dé Ω</p><table><tr><td>x</td>"
                                         "<td>y😀</td></tr></table><p>z&nbsp;w</p>"));
        QTextDocument* doc = FEdit->document();
        if (longLine) {
            FEdit->SetSelStart(2);
            // Inserted at offset 2, the long line is far longer than a block may be, so the block
            // after the first must start softly.
            FEdit->SetSelTextBuf(std::string(20000, 'a') + std::string(" ab").append(20000, 'c'));
            QVERIFY(TRichEdit::StartsSoftly(doc->firstBlock().next()));
        }
        std::mt19937 random(seed);
        // Returns 0 to n - 1, or 0 when n is 0 or less, so an empty document still gets a valid
        // position.
        auto below = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % unsigned(n)); };
        // The pieces cover every line end, the Unicode separators, a pair and each of its halves
        // alone, letters outside the code page, and the empty string.
        const QString pieces[] = {"x",
                                  "yz\n",
                                  QString::fromUtf8("😀"),
                                  "\r\nq",
                                  "\rr",
                                  QString(QChar(0x2028)),
                                  QString(QChar(0x2029)) + "p",
                                  QString(QChar(0x00A0)),
                                  QString(QChar(0xD83D)), // halves of a pair
                                  QString(QChar(0xDE00)),
                                  " w\t",
                                  QString::fromUtf8("Мир"),
                                  "\n\n",
                                  QString()};
        const int pieceCount = static_cast<int>(std::size(pieces));
        const QString htmlPieces[] = {"<b>bold</b> text", "<p>one</p><p>two😀</p>",
                                      "<ul><li>a</li><li>b</li></ul>", "x<br>y"};
        for (int step = 0; step < 300; ++step) {
            const int length = doc->characterCount() - 1;
            QTextCursor cursor(doc);
            cursor.setPosition(below(length + 1));
            const int at = cursor.position();
            auto selectSome = [&] {
                // A selection runs up to 8 characters, or up to 200 in a text longer than 600, and
                // never past the end.
                cursor.setPosition(std::min(length, at + below(length > 600 ? 200 : 8)),
                                   QTextCursor::KeepAnchor);
            };
            // Twelve actions: 0 and 1 type, 2 deletes, 3 bolds, 4 and 5 undo and redo, 6 replaces
            // through SetSelTextBuf, 7 makes a compound edit, 8 pastes, 9 presses a key, 10 grows
            // or halves the text, and 11 splits a block.
            const int action = below(12);
            switch (action) {
            case 0:
            case 1:
                selectSome();
                cursor.insertText(pieces[below(pieceCount)]);
                break;
            case 2:
                selectSome();
                cursor.removeSelectedText();
                break;
            case 3: {
                selectSome();
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                cursor.mergeCharFormat(bold);
                break;
            }
            case 4:
                doc->undo();
                break;
            case 5:
                doc->redo();
                break;
            case 6:
                FEdit->SetSelStart(FEdit->OffsetOfPosition(at));
                FEdit->SetSelLength(below(6));
                FEdit->SetSelTextBuf(below(2) ? "ab\r\ncd" : "\xCC\xE8\xF0");
                break;
            case 7: {
                // Several changes at one place in one edit block come as one
                // report, as a replacement or a paste makes them.
                selectSome();
                cursor.beginEditBlock();
                cursor.removeSelectedText();
                cursor.insertText(pieces[below(pieceCount)]);
                cursor.insertFragment(QTextDocumentFragment::fromHtml(htmlPieces[below(4)]));
                cursor.insertText(pieces[below(pieceCount)]);
                cursor.endEditBlock();
                break;
            }
            case 8: {
                // Rich or plain paste over a part, by the command or by Ctrl+V.
                const bool rich = below(2);
                FillClipboard(rich ? TClip::Html : TClip::Plain, htmlPieces[below(4)],
                              pieces[below(pieceCount - 1)] + "k\r\nl");
                FEdit->SetSelStart(FEdit->OffsetOfPosition(at));
                FEdit->SetSelLength(below(10));
                if (below(2))
                    FEdit->PasteFromClipboard();
                else
                    FEdit->paste();
                break;
            }
            case 9: {
                // Typing: keys go through the editor's own handling.
                FEdit->setTextCursor(cursor);
                const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete,
                                        Qt::Key_A};
                QTest::keyClick(FEdit.get(), keys[below(4)]);
                break;
            }
            case 10:
                // Over 1500 characters the first half is removed, which keeps 300 steps from
                // growing the text without end; below that, one piece is inserted up to 19 times.
                if (length > 1500) {
                    cursor.setPosition(0);
                    cursor.setPosition(length / 2, QTextCursor::KeepAnchor);
                    cursor.removeSelectedText();
                } else {
                    cursor.insertText(pieces[below(pieceCount)].repeated(below(20)));
                }
                break;
            default:
                cursor.insertBlock();
                break;
            }
            // The editor mends what an edit did to a soft join after it.
            QCoreApplication::processEvents();
            const std::string kept = FEdit->Text();
            const int positions = doc->characterCount() - 1;
            std::vector<int> offsets;
            for (int p = 0; p <= positions; ++p)
                offsets.push_back(FEdit->OffsetOfPosition(p));
            // Another code page and back builds the view afresh.
            FEdit->SetDefaultCharSet(0);
            FEdit->SetDefaultCharSet(Cyrillic);
            const std::string fresh = FEdit->Text();
            // The four-iterator std::mismatch stops at the shorter string, so the offset it
            // reports is the first differing byte or the shorter length.
            const auto differ = std::mismatch(kept.begin(), kept.end(), fresh.begin(), fresh.end());
            QVERIFY2(kept == fresh,
                     qPrintable(QString("step %1 (action %2): first difference at offset %3 of %4")
                                    .arg(step)
                                    .arg(action)
                                    .arg(differ.first - kept.begin())
                                    .arg(fresh.size())));
            // Each position must keep the offset it had in the view kept in step, not only the
            // bytes.
            for (int p = 0; p <= positions; ++p)
                QCOMPARE(offsets[static_cast<std::size_t>(p)], FEdit->OffsetOfPosition(p));
        }
    }

    // A change in a long text is folded into the kept view, not read again
    // from the whole document.
    void localChangesKeepTheView() {
        // Text() makes the editor build its view before the count is read. The view holds 1000
        // "word " then CR LF and 10 "more ".
        FEdit->setPlainText(QString("word ").repeated(1000) + "\n" + QString("more ").repeated(10));
        FEdit->Text();
        const int builds = FEdit->ByteViewBuilds();
        FEdit->SetSelStart(5);
        FEdit->SetSelLength(4);
        FEdit->SetSelTextBuf("line\r\nbreak");
        // The caret is after "line\r\nbreak", at 5 + 11 = 16, so 19 is the "r" of the next "word";
        // removing "rd" leaves "wo", and the typed x comes after it.
        FEdit->SetSelStart(FEdit->SelStart() + 3);
        FEdit->SetSelLength(2);
        FEdit->SetSelTextBuf("");
        QTest::keyClick(FEdit.get(), Qt::Key_X);
        QCOMPARE(FEdit->Text().substr(0, 25), std::string("word line\r\nbreak wox word"));
        // The replacement, the deletion and the typed key were each folded into the view, with no
        // new build.
        QCOMPARE(FEdit->ByteViewBuilds(), builds);
    }

    // Paragraphs run left to right without reading their text, except under
    // the code pages of right-to-left scripts, where each finds its own way.
    void paragraphDirectionFollowsTheCodePage_data() {
        // charSet is the code page passed to SetDefaultCharSet; 177 and 178 are the rows named
        // Hebrew and Arabic.
        QTest::addColumn<int>("charSet");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("direction");
        const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD abc");
        const QString arabic = QString::fromUtf8("\u0633\u0644\u0627\u0645 abc");
        QTest::newRow("Cyrillic") << int(Cyrillic) << hebrew << int(Qt::LeftToRight);
        QTest::newRow("Western") << 0 << arabic << int(Qt::LeftToRight);
        // Under 177 the direction comes from the text, so Hebrew text runs right to left and "abc"
        // left to right; under the other code pages every paragraph is left to right.
        QTest::newRow("Hebrew") << 177 << hebrew << int(Qt::RightToLeft);
        QTest::newRow("Hebrew, Latin text") << 177 << QString("abc") << int(Qt::LeftToRight);
        QTest::newRow("Arabic") << 178 << arabic << int(Qt::RightToLeft);
    }
    void paragraphDirectionFollowsTheCodePage() {
        QFETCH(int, charSet);
        QFETCH(QString, text);
        QFETCH(int, direction);
        FEdit->SetDefaultCharSet(static_cast<std::uint8_t>(charSet));
        FEdit->setPlainText(text);
        QCOMPARE(int(FEdit->document()->firstBlock().textDirection()), direction);
    }

    // The layout measures with the screen's resolution, as the editor's own
    // viewport would, also in a text pasted in place of the whole.
    void layoutMeasuresAsTheViewport() {
        // Compares every metric of the layout's paint device with the viewport's: before the
        // editor is shown, after it is exposed, and after a paste replaces the whole text.
        auto same = [this] {
            const QPaintDevice* device = FEdit->document()->documentLayout()->paintDevice();
            const QWidget* view = FEdit->viewport();
            QVERIFY(device);
            QCOMPARE(device->logicalDpiX(), view->logicalDpiX());
            QCOMPARE(device->logicalDpiY(), view->logicalDpiY());
            QCOMPARE(device->physicalDpiX(), view->physicalDpiX());
            QCOMPARE(device->physicalDpiY(), view->physicalDpiY());
            QCOMPARE(device->devicePixelRatioF(), view->devicePixelRatioF());
            QCOMPARE(device->depth(), view->depth());
            QCOMPARE(device->colorCount(), view->colorCount());
            QCOMPARE(device->width(), view->width());
            QCOMPARE(device->height(), view->height());
        };
        same();
        FEdit->show();
        QVERIFY(QTest::qWaitForWindowExposed(FEdit.get()));
        same();
        FEdit->SelectAll();
        FillClipboard(TClip::Plain, QString(), "one\ntwo");
        FEdit->PasteFromClipboard();
        same();
    }

    // A line far longer than a paragraph should be is held in blocks joined
    // softly; the text, its offsets and its copies stay as given, also after
    // edits at and across a join, and a line break typed there is real.
    void longLinesComeBackWhole_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<TJoinEdit>("edit");
        QTest::addColumn<QString>("expected");
        // Each edit's result, from the text, the index of its first join and
        // the line end that a typed line break gets (the text's first).
        using TExpect = std::function<QString(QString, qsizetype, QString)>;
        // Each entry builds the expected text from the given text t, the index i of the first join
        // and the line end e. "replace across" rewrites two characters on each side of the join,
        // as the test's replaceAcross selects them by offset.
        const struct {
            const char* name;
            TJoinEdit edit;
            TExpect expect;
        } edits[] = {
            {"unchanged", TJoinEdit::None, [](QString t, qsizetype, QString) { return t; }},
            {"replace across", TJoinEdit::ReplaceAcross,
             [](QString t, qsizetype i, QString) { return t.replace(i - 2, 4, "ABCD"); }},
            {"replace ending at the join", TJoinEdit::ReplaceEndingAtJoin,
             [](QString t, qsizetype i, QString) { return t.replace(i - 3, 3, "XY"); }},
            {"type at the join", TJoinEdit::TypeAtJoin,
             [](QString t, qsizetype i, QString) { return t.insert(i, "z"); }},
            {"Enter at the join", TJoinEdit::EnterAtJoin,
             [](QString t, qsizetype i, QString e) { return t.insert(i, e); }},
            {"Enter inside a soft block", TJoinEdit::EnterInsideBlock,
             [](QString t, qsizetype i, QString e) { return t.insert(i + 3, e); }},
            {"Enter over a selection across", TJoinEdit::EnterOverSelection,
             [](QString t, qsizetype i, QString e) { return t.replace(i - 2, 4, e); }},
            {"Backspace at the join", TJoinEdit::BackspaceAtJoin,
             [](QString t, qsizetype i, QString) { return t.remove(i - 1, 1); }},
            {"Delete before the join", TJoinEdit::DeleteBeforeJoin,
             [](QString t, qsizetype i, QString) { return t.remove(i, 1); }},
            {"paste across", TJoinEdit::PasteAcross,
             [](QString t, qsizetype i, QString) { return t.replace(i - 2, 4, "1\n2"); }},
            {"replace across, undone and redone", TJoinEdit::UndoRedoReplace,
             [](QString t, qsizetype i, QString) { return t.replace(i - 2, 4, "ABCD"); }},
            {"Enter at the join, undone", TJoinEdit::UndoEnter,
             [](QString t, qsizetype, QString) { return t; }},
        };
        // The first join: before the first word after three quarters of its
        // limit, else at the limit, but after a whole surrogate pair.
        const struct {
            const char* name;
            QString text;
            QString lineEnd;
            // For the spaces row: three quarters of 16 * 1024 is 12288, and words start at
            // multiples of 5, so the first one at or after it starts at 12290, which (12288 + 4) /
            // 5 * 5 works out. The row without spaces joins at the limit, 16384, and in the row of
            // pairs 16384 is even, so the join falls between two pairs.
            qsizetype join;
        } texts[] = {
            {"spaces, mixed line ends", QString("word ").repeated(10000) + "\r\nnext\nline\rend",
             "\r\n", (12 * 1024 + 4) / 5 * 5},
            {"no spaces", QString("x").repeated(40000) + "\n" + QString("y").repeated(20000), "\n",
             16 * 1024},
            {"surrogate pairs", QString::fromUtf8("😀").repeated(20000), "\n", 16 * 1024},
        };
        for (const auto& text : texts)
            for (const auto& edit : edits) {
                // Edits by offset would split a pair.
                if (text.text[0].isHighSurrogate() && edit.edit != TJoinEdit::None &&
                    edit.edit != TJoinEdit::EnterAtJoin && edit.edit != TJoinEdit::UndoEnter)
                    continue;
                // Each row pairs a text with an edit, except the edits by offset in the row of
                // pairs.
                QTest::newRow(qPrintable(QString("%1: %2").arg(text.name, edit.name)))
                    << text.text << edit.edit << edit.expect(text.text, text.join, text.lineEnd);
            }
    }
    void longLinesComeBackWhole() {
        QFETCH(QString, given);
        QFETCH(TJoinEdit, edit);
        QFETCH(QString, expected);
        // The text is pasted over everything as plain text, which is what splits it into blocks
        // joined softly.
        FEdit->SelectAll();
        FillClipboard(TClip::Plain, QString(), given);
        FEdit->PasteFromClipboard();
        QTextDocument* doc = FEdit->document();
        const QTextBlock joined = doc->firstBlock().next();
        QVERIFY(TRichEdit::StartsSoftly(joined));
        // A block's length counts its closing separator, so the first block holds at most 16 *
        // 1024 characters.
        QVERIFY(doc->firstBlock().length() <= 16 * 1024 + 1);
        // Both sides of the join are one offset.
        const int join = FEdit->OffsetOfPosition(joined.position());
        // A soft join adds no byte, so the end of the first block and the start of the next map to
        // the same offset.
        QCOMPARE(FEdit->OffsetOfPosition(joined.position() - 1), join);
        auto replaceAcross = [&] {
            FEdit->SetSelStart(join - 2);
            FEdit->SetSelLength(4);
            // The selection's bytes must be the given text's characters around the join, read
            // through BytesOf.
            QCOMPARE(FEdit->SelText(), BytesOf(given.mid(join - 2, 4)));
            FEdit->SetSelTextBuf("ABCD");
            // The caret ends after the four inserted bytes, at join - 2 + 4.
            QCOMPARE(FEdit->SelStart(), join + 2);
        };
        switch (edit) {
        case TJoinEdit::None:
            break;
        case TJoinEdit::ReplaceAcross:
            replaceAcross();
            break;
        case TJoinEdit::ReplaceEndingAtJoin:
            FEdit->SetSelStart(join - 3);
            FEdit->SetSelLength(3);
            FEdit->SetSelTextBuf("XY");
            break;
        case TJoinEdit::TypeAtJoin:
            FEdit->SetSelStart(join);
            QTest::keyClick(FEdit.get(), Qt::Key_Z);
            break;
        case TJoinEdit::EnterAtJoin:
        case TJoinEdit::UndoEnter:
            FEdit->SetSelStart(join);
            QTest::keyClick(FEdit.get(), Qt::Key_Return);
            if (edit == TJoinEdit::UndoEnter) doc->undo();
            break;
        case TJoinEdit::EnterInsideBlock:
            FEdit->SetSelStart(join + 3);
            QTest::keyClick(FEdit.get(), Qt::Key_Return);
            break;
        case TJoinEdit::EnterOverSelection:
            FEdit->SetSelStart(join - 2);
            FEdit->SetSelLength(4);
            QTest::keyClick(FEdit.get(), Qt::Key_Return);
            break;
        case TJoinEdit::BackspaceAtJoin:
            FEdit->SetSelStart(join);
            QTest::keyClick(FEdit.get(), Qt::Key_Backspace);
            break;
        case TJoinEdit::DeleteBeforeJoin: {
            QTextCursor end(doc);
            // The cursor is at the end of the first block, on the soft separator. The expected
            // text loses the character at the join, so Delete must act as if the separator were
            // not there.
            end.setPosition(joined.position() - 1);
            FEdit->setTextCursor(end);
            QTest::keyClick(FEdit.get(), Qt::Key_Delete);
            break;
        }
        case TJoinEdit::PasteAcross:
            FillClipboard(TClip::Plain, QString(), "1\n2");
            FEdit->SetSelStart(join - 2);
            FEdit->SetSelLength(4);
            FEdit->paste();
            break;
        case TJoinEdit::UndoRedoReplace:
            replaceAcross();
            doc->undo();
            // Undo must bring back the whole given text, join included, before redo replays the
            // replacement.
            QCOMPARE(FEdit->Text(), BytesOf(given));
            doc->redo();
            break;
        }
        const std::string bytes = BytesOf(expected);
        QCOMPARE(FEdit->Text(), bytes);
        // The view kept in step equals one read afresh.
        FEdit->SetDefaultCharSet(0);
        FEdit->SetDefaultCharSet(Cyrillic);
        // An offset at an LF stands between CR and LF and reads back as the CR's offset, as in
        // selectionOffsets, so the loop below skips it.
        QCOMPARE(FEdit->Text(), bytes);
        // Every offset but one between CR and LF comes back from its position.
        for (int offset = 0; offset <= static_cast<int>(bytes.size()); ++offset)
            if (bytes[static_cast<std::size_t>(offset)] != '\n' &&
                FEdit->OffsetOfPosition(FEdit->PositionOfOffset(offset)) != offset)
                QFAIL(qPrintable(QString("offset %1 does not come back").arg(offset)));

        FEdit->SelectAll();
        FEdit->CopyToClipboard();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), expected);
        // The rich copy holds each line in one paragraph.
        QTextDocument fromHtml;
        fromHtml.setHtml(data->html());
        // Soft joins must not turn into paragraph breaks in the HTML: there is one block for each
        // line end in the bytes, plus one.
        QCOMPARE(fromHtml.blockCount(),
                 static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        // QTextDocument reads every line end back as "\n", so the expected text is brought to that
        // form before comparing.
        QCOMPARE(fromHtml.toPlainText(),
                 QString(expected).replace("\r\n", "\n").replace('\r', '\n'));
    }

    // Plain text pasted over a part of the text goes in in pieces, each laid
    // out before the next, and ends as one paste: the same text and line
    // ends, one step to undo; stopped, it leaves the text as it was.
    void pasteOverAPartComesInPieces_data() {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("paste command") << false << false;
        QTest::newRow("Ctrl+V") << true << false;
        QTest::newRow("paste command, stopped") << false << true;
        QTest::newRow("Ctrl+V, stopped") << true << true;
    }
    void pasteOverAPartComesInPieces() {
        QFETCH(bool, byKey);
        QFETCH(bool, stopped);
        // Pieces of 7 characters end inside CR LF and surrogate pairs.
        const QString given =
            QString::fromUtf8("ab\r\ncd😀 ef\rgh\n").repeated(50) + QString("word ").repeated(5000);
        // Code page 0 makes Ω and the emoji take a byte each, so BytesOf gives the expected view.
        FEdit->SetDefaultCharSet(0);
        FEdit->setPlainText("keep old keep");
        // PasteStep sets how many characters go in per piece; the 15 characters of each repeated
        // line make pieces of 7 end inside CR LF and inside pairs.
        FEdit->PasteStep = 7;
        int pieces = 0;
        bool ended = false;
        // Progress gets the characters done and the total; a call with done at or past total marks
        // the end. A piece is counted only for calls strictly between 0 and total.
        FEdit->Progress = [&](std::size_t done, std::size_t total) {
            if (done >= total) ended = true;
            if (done > 0 && done < total) ++pieces;
            // Returning false asks the paste to stop, here from the first call after 1000
            // characters, before the end.
            return !(stopped && done >= 1000 && done < total);
        };
        FEdit->SetSelStart(5);
        FEdit->SetSelLength(3);
        FillClipboard(TClip::Plain, QString(), given);
        if (byKey)
            QTest::keyClick(FEdit.get(), Qt::Key_V, Qt::ControlModifier);
        else
            FEdit->PasteFromClipboard();
        // The final call must come even when the paste was stopped.
        QVERIFY(ended);
        if (stopped) {
            QCOMPARE(FEdit->Text(), std::string("keep old keep"));
            return;
        }
        // About 25750 characters in pieces of 7 make thousands of calls, far more than 100.
        QVERIFY(pieces > 100);
        const QString whole = "keep " + given + " keep";
        QCOMPARE(FEdit->Text(), BytesOf(whole));
        FEdit->SelectAll();
        FEdit->CopyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), whole);
        // One undo removes the whole paste, so the pieces made a single undo step.
        FEdit->document()->undo();
        QCOMPARE(FEdit->Text(), std::string("keep old keep"));
    }

    // Long HTML is parsed while the window goes on (Progress hears of it)
    // and pastes as short HTML does; stopped, it leaves the text as it was.
    void longHtmlPastesWithProgress_data() {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("paste command") << false << false << false;
        QTest::newRow("paste command over everything") << false << true << false;
        QTest::newRow("Ctrl+V") << true << false << false;
        QTest::newRow("Ctrl+V over everything") << true << true << false;
        QTest::newRow("paste command, stopped") << false << false << true;
        QTest::newRow("paste command over everything, stopped") << false << true << true;
        QTest::newRow("Ctrl+V, stopped") << true << false << true;
    }
    void longHtmlPastesWithProgress() {
        QFETCH(bool, byKey);
        QFETCH(bool, whole);
        QFETCH(bool, stopped);
        const QString line = QString::fromUtf8("<p>one <b>two</b> &amp; éthree</p>\n");
        const QString html = "<html><body>" + line.repeated(30000) + "</body></html>";
        // Each paragraph becomes "one two & \xE9three", and every one after the first is preceded
        // by CR LF.
        std::string expected = "keep ";
        for (int i = 0; i < 30000; ++i)
            expected += i ? "\r\none two & \xE9three" : "one two & \xE9three";
        expected += " keep";
        FEdit->setPlainText("keep old keep");
        int calls = 0;
        bool ended = false;
        FEdit->Progress = [&](std::size_t done, std::size_t total) {
            if (done >= total)
                ended = true;
            else
                ++calls;
            // The paste must tell Progress of work before the end and still make the final call,
            // whether it finishes or stops.
            return !(stopped && total > 1);
        };
        if (whole) {
            // Over everything, "keep " and " keep", five bytes each, drop from both ends.
            expected = expected.substr(5, expected.size() - 10);
            FEdit->SelectAll();
        } else {
            FEdit->SetSelStart(5);
            FEdit->SetSelLength(3);
        }
        FillClipboard(TClip::Html, html, QString());
        if (byKey)
            QTest::keyClick(FEdit.get(), Qt::Key_V, Qt::ControlModifier);
        else
            FEdit->PasteFromClipboard();
        QVERIFY(calls > 0);
        QVERIFY(ended);
        FEdit->SetDefaultCharSet(0);
        // The text is read in code page 0, which the expected bytes were written for.
        QCOMPARE(FEdit->Text(), stopped ? std::string("keep old keep") : expected);
        if (stopped) return;
        QVERIFY(FEdit->toHtml().contains("font-weight"));
        // Edits after it are followed and undone as in any text.
        FEdit->SetSelStart(0);
        FEdit->SetSelTextBuf("x");
        // The editor must follow an edit after the long paste, and undo it, as in a text typed by
        // hand.
        QCOMPARE(FEdit->Text(), "x" + expected);
        FEdit->document()->undo();
        QCOMPARE(FEdit->Text(), expected);
    }

    // An edit from the start of a line across a soft join keeps the line
    // break before it, whichever way it is made.
    void editFromALineStartAcrossAJoin_data() {
        QTest::addColumn<int>("edit");
        QTest::newRow("replaced by the check") << 0;
        QTest::newRow("typed over") << 1;
        QTest::newRow("cut") << 2;
        QTest::newRow("pasted over") << 3;
        QTest::newRow("Backspace") << 4;
    }
    void editFromALineStartAcrossAJoin() {
        QFETCH(int, edit);
        // The byte view is "ab\r\n" and then 20000 x, and the x line is split at 16384, so block 2
        // starts softly.
        const QString given = "ab\n" + QString("x").repeated(20000);
        FEdit->SelectAll();
        FillClipboard(TClip::Plain, QString(), given);
        FEdit->PasteFromClipboard();
        QVERIFY(TRichEdit::StartsSoftly(FEdit->document()->findBlockByNumber(2)));
        FEdit->SetSelStart(4);
        // Offset 4 is the first x, and the 16386 bytes run 2 characters past the join.
        FEdit->SetSelLength(16 * 1024 + 2);
        const QString inserted[] = {"Z", "z", "", "Z", ""};
        switch (edit) {
        case 0:
            FEdit->SetSelTextBuf("Z");
            break;
        case 1:
            QTest::keyClick(FEdit.get(), Qt::Key_Z);
            break;
        case 2:
            QTest::keyClick(FEdit.get(), Qt::Key_X, Qt::ControlModifier);
            break;
        case 3:
            FillClipboard(TClip::Plain, QString(), "Z");
            FEdit->paste();
            break;
        case 4:
            QTest::keyClick(FEdit.get(), Qt::Key_Backspace);
            break;
        }
        // "ab\n" keeps its line end, the edit's text follows, and 20000 - 16386 = 3614 x remain.
        const QString expected = "ab\n" + inserted[edit] + QString("x").repeated(20000 - 16386);
        QCOMPARE(FEdit->Text(), BytesOf(expected));
        FEdit->SelectAll();
        FEdit->CopyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), expected);
        // A single undo must give back the whole given text, so each edit is one undo step.
        FEdit->document()->undo();
        QCOMPARE(FEdit->Text(), BytesOf(given));
    }

    // MouseDown must be emitted only after the press has moved the caret, so a handler reads the
    // new position through SelStart.
    void mouseDownComesAfterTheCaretMoved() {
        FEdit->setPlainText("abc def");
        FEdit->show();
        QVERIFY(QTest::qWaitForWindowExposed(FEdit.get()));
        int caretAtSignal = -1;
        Qt::MouseButton button = Qt::NoButton;
        connect(FEdit.get(), &TRichEdit::MouseDown, this,
                [&](Qt::MouseButton pressed, Qt::KeyboardModifiers, QPoint) {
                    caretAtSignal = FEdit->SelStart();
                    button = pressed;
                });
        QTextCursor target(FEdit->document());
        target.setPosition(5);
        QPoint point = FEdit->cursorRect(target).center();
        QTest::mousePress(FEdit->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(button, Qt::LeftButton);
        // The press at the point of position 5 must already have moved the caret there when the
        // signal came.
        QCOMPARE(caretAtSignal, 5);
        QTest::mouseRelease(FEdit->viewport(), Qt::LeftButton, {}, point);
    }

private:
    // Owned by the test; init makes a new one and cleanup destroys it, so no state passes from one
    // test to the next.
    std::unique_ptr<TRichEdit> FEdit;
};

std::unique_ptr<QObject> CreateRichEditTest() {
    return std::make_unique<TRichEditTest>();
}

#include "RichEditTest.moc"
