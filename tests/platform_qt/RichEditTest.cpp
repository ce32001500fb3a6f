#include "platform/qt/RichEditAdapter.h"

#include "tests/platform_qt/PlatformQtTests.h"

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

#include <memory>

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr std::uint8_t Cyrillic = 204; // code page 1251

// Each row: how the clipboard is filled.
enum class TClip { Plain, Html, HtmlAndPlain, OtherFormat, Nothing };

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

} // namespace

Q_DECLARE_METATYPE(TClip)

class TRichEditTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        FEdit = std::make_unique<TRichEdit>();
        FEdit->resize(400, 200);
        FEdit->SetDefaultCharSet(Cyrillic);
    }
    void cleanup() { FEdit.reset(); }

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
        QTest::newRow("caret between CR and LF") << 3 << 0 << 2 << 0 << std::string();
        QTest::newRow("selection ending between CR and LF")
            << 0 << 3 << 0 << 2 << std::string("ab");
        QTest::newRow("caret at the end") << 12 << 0 << 12 << 0 << std::string();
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
        QCOMPARE(FEdit->SelLength(), 0);
        FEdit->SetSelLength(length);
        QCOMPARE(FEdit->SelStart(), readStart);
        QCOMPARE(FEdit->SelLength(), readLength);
        QCOMPARE(FEdit->SelText(), selText);
    }

    // Every cursor position survives the trip to an offset and back.
    void offsetsAndPositionsRoundTrip() {
        FEdit->setHtml(QString::fromUtf8("<p>a😀b<br>c</p><p></p><p>Ωd</p>"));
        int positions = FEdit->document()->characterCount() - 1;
        std::vector<int> offsets;
        for (int p = 0; p <= positions; ++p) {
            if (QChar(FEdit->document()->characterAt(p)).isLowSurrogate()) continue;
            int offset = FEdit->OffsetOfPosition(p);
            offsets.push_back(offset);
            QCOMPARE(FEdit->PositionOfOffset(offset), p);
        }
        QVERIFY(std::is_sorted(offsets.begin(), offsets.end()));
        QCOMPARE(offsets.back(), static_cast<int>(FEdit->Text().size()));
    }

    void charactersOutsideTheCodePage() {
        FEdit->setPlainText(QString::fromUtf8("Мир Ωmega 😀x"));
        QCOMPARE(FEdit->Text(), std::string("\xCC\xE8\xF0 ?mega ?x"));
        // "mega" is a word of its own; the '?' before it separates.
        FEdit->SetSelStart(5);
        FEdit->SetSelLength(4);
        QCOMPARE(FEdit->SelText(), std::string("mega"));
        FEdit->SetSelTextBuf("\xEC\xE5\xE3\xE0");
        QCOMPARE(FEdit->toPlainText(), QString::fromUtf8("Мир Ωмега 😀x"));
        // One offset for the character beyond the BMP.
        FEdit->SetSelStart(11);
        FEdit->SetSelLength(1);
        QCOMPARE(FEdit->SelText(), std::string("x"));

        // Another code page reads the same text anew.
        FEdit->SetSelectionCharSet(0);
        QCOMPARE(FEdit->Text(), std::string("??? ????? ?x"));
        QCOMPARE(FEdit->toPlainText(), QString::fromUtf8("Мир Ωмега 😀x"));
    }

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
        QTest::newRow("lone LF becomes a line break")
            << 7 << 2 << std::string("g\nh") << std::string("ab cd\r\ng\r\nh") << 11;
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
        QTest::newRow("huge rich text pastes as its plain text")
            << TClip::HtmlAndPlain << QString("<p>rich</p>").repeated(300000) << "plain" << true
            << std::string("plain");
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

        QVERIFY(FEdit->toPlainText().contains("word"));
        QVERIFY(FEdit->toHtml().contains("http://example.invalid/page"));
        QTextCursor word = FEdit->document()->find("word");
        QVERIFY(word.charFormat().foreground().color() != QColor(255, 0, 0));
        QVERIFY(word.charFormat().fontPointSize() < 100);
        // A loaded picture would make the document at least 300 pixels high.
        QVERIFY2(FEdit->document()->size().height() < 200,
                 qPrintable(QString::number(FEdit->document()->size().height())));
        QImage shown = FEdit->document()
                           ->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture))
                           .value<QImage>();
        QVERIFY(shown.width() < 300);
    }

    void copyPutsRichAndPlainText() {
        FEdit->setHtml(QString::fromUtf8("<p>one <b>Ωtwo</b> three</p>"));
        FEdit->SetSelStart(4);
        FEdit->SetSelLength(4);
        FEdit->CopyToClipboard();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QString::fromUtf8("Ωtwo"));
        QVERIFY(data->hasHtml());
        QVERIFY(data->html().contains("font-weight"));
    }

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
        QCOMPARE(caretAtSignal, 5);
        QTest::mouseRelease(FEdit->viewport(), Qt::LeftButton, {}, point);
    }

private:
    std::unique_ptr<TRichEdit> FEdit;
};

std::unique_ptr<QObject> CreateRichEditTest() {
    return std::make_unique<TRichEditTest>();
}

#include "RichEditTest.moc"
