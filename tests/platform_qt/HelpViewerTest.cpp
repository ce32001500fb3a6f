/*
 * Tests THelpViewer, a window that shows an HTML help page in a QTextBrowser. Before each test,
 * init writes a page into a temporary folder and builds a viewer on that folder; cleanup destroys
 * the viewer. The page has a title, three kinds of link and two headings with anchors, each placed
 * after 200 filler paragraphs so that it starts off screen. The tests check how help file names
 * map to page paths, the error for a missing page, that ShowTopic opens a window that is not modal
 * and is scrolled to the named anchor, and which links move the browser, stay put or go to the
 * desktop.
 */
#include "platform/qt/HelpViewer.h"

#include "platform/FileError.h"
#include "tests/platform_qt/PlatformQtTests.h"

#include <QDesktopServices>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <memory>

// Lets std::string be the type of a QTest data column, as in helpPagePath_data.
Q_DECLARE_METATYPE(std::string)

namespace {

// Receives the links the help window hands to the desktop.
class TUrlRecorder : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices::setUrlHandler calls this slot by its name, "Open", with each URL it hands
    // over.
    void Open(const QUrl& url) { Opened << url; }

public:
    QList<QUrl> Opened;
};

} // namespace

class THelpViewerTest : public QObject {
    Q_OBJECT

private slots:
    // FDir lives as long as the test object, so each init writes the files again and restores any
    // that an earlier test removed.
    void init() {
        QVERIFY(FDir.isValid());
        // The folder ends in "/" because expected paths are made by appending a file name to it,
        // as in missingPageNamesItsPath.
        FFolder = FDir.path().toStdString() + "/";
        QString filler;
        // 200 paragraphs before each heading put it below the first screen, so TopicTop shows
        // whether the view really scrolled to it.
        for (int i = 0; i < 200; ++i)
            filler += QStringLiteral("<p>Line %1</p>").arg(i);
        WriteFile("SPELLCHECK.html",
                  "<html><head><title>Lexora help</title></head><body>"
                  "<p><a href=\"https://example.org/manual\">External</a> "
                  "<a href=\"#Other\">Inside</a> <a href=\"notes.txt\">Notes</a></p>" +
                      filler + "<h1 id=\"Main\">Main topic</h1>" + filler +
                      "<h2 id=\"Other\">Other topic</h2>" + filler + "</body></html>");
        WriteFile("notes.txt", "plain notes");
        FViewer = std::make_unique<THelpViewer>(FFolder);
    }
    void cleanup() { FViewer.reset(); }

    // The .hlp extension, in any case, becomes .html, and the folder is added only to a bare name:
    // "guide.hlp" under "/app/" gives "/app/guide.html", while "/opt/doc/X.Hlp" keeps its own
    // folder. A name that is already .html gets only the folder.
    void helpPagePath_data() {
        QTest::addColumn<std::string>("helpFile");
        QTest::addColumn<std::string>("page");
        QTest::newRow("help file beside the program")
            << std::string("SPELLCHECK.HLP") << std::string("/app/SPELLCHECK.html");
        QTest::newRow("lower-case extension")
            << std::string("guide.hlp") << std::string("/app/guide.html");
        QTest::newRow("with its own folder")
            << std::string("/opt/doc/X.Hlp") << std::string("/opt/doc/X.html");
        QTest::newRow("already a page")
            << std::string("page.html") << std::string("/app/page.html");
    }
    void helpPagePath() {
        QFETCH(std::string, helpFile);
        QFETCH(std::string, page);
        QCOMPARE(THelpViewer::HelpPagePath("/app/", helpFile), page);
    }

    void missingPageNamesItsPath() {
        QFile::remove(FDir.filePath("SPELLCHECK.html"));
        // The message must name the full path that was tried, made from the viewer's folder and
        // the page name.
        std::string expected = "Cannot open file " + FFolder + "SPELLCHECK.html";
        try {
            FViewer->ShowTopic("SPELLCHECK.HLP", "Main");
            QFAIL("no error for a missing help page");
        } catch (const EFileError& error) {
            QCOMPARE(std::string(error.what()), expected);
        }
        // A ShowTopic that throws must leave the window hidden.
        QVERIFY(!FViewer->isVisible());
    }

    void showsTheTopicWithoutBlocking() {
        FViewer->ShowTopic("SPELLCHECK.HLP", "Main");
        QVERIFY(FViewer->isVisible());
        QVERIFY(!FViewer->isModal());
        QCOMPARE(FViewer->windowTitle(), QString("Lexora help"));
        QUrl source = FViewer->Browser()->source();
        QCOMPARE(source.toLocalFile(), FDir.filePath("SPELLCHECK.html"));
        QCOMPARE(source.fragment(), QString("Main"));
        // QTRY_VERIFY retries until the heading stands within 5 pixels of the view's top, or until
        // it times out.
        QTRY_VERIFY(TopicTop("Main topic") <= 5);
    }

    void linksStayInsideOrGoToTheDesktop() {
        TUrlRecorder recorder;
        // Only https links are routed to the recorder; the "Notes" link is a relative link to a
        // text file and must not reach it.
        QDesktopServices::setUrlHandler("https", &recorder, "Open");
        FViewer->ShowTopic("SPELLCHECK.HLP", "Main");
        QVERIFY(QTest::qWaitForWindowExposed(FViewer.get()));
        QUrl page = FViewer->Browser()->source();

        // Clicking a link to a local text file must leave the page that is shown as it was.
        ClickLink("Notes");
        QCOMPARE(FViewer->Browser()->source(), page);
        ClickLink("External");
        QCOMPARE(recorder.Opened, QList<QUrl>{QUrl("https://example.org/manual")});
        QCOMPARE(FViewer->Browser()->source(), page);
        // A link to an anchor in the same page changes only the fragment and scrolls to the
        // "Other" heading.
        ClickLink("Inside");
        QCOMPARE(FViewer->Browser()->source().fragment(), QString("Other"));
        QTRY_VERIFY(TopicTop("Other topic") <= 5);
        QDesktopServices::unsetUrlHandler("https");
    }

private:
    void WriteFile(const QString& name, const QString& text) {
        QFile file(FDir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Where a heading stands in the browser's view, in pixels from its top.
    int TopicTop(const QString& heading) {
        QTextCursor at = FViewer->Browser()->document()->find(heading);
        return FViewer->Browser()->cursorRect(at).top();
    }

    void ClickLink(const QString& text) {
        QTextBrowser* browser = FViewer->Browser();
        // All three links are in the first paragraph, and cursorRect works in viewport
        // coordinates, so the view goes back to the top before the click point is measured.
        browser->verticalScrollBar()->setValue(0);
        QTextCursor at = browser->document()->find(text);
        QVERIFY2(!at.isNull(), qPrintable(text));
        // Moving one character into the found text puts the click point inside the link's text
        // rather than on its left edge.
        at.setPosition(at.selectionStart() + 1);
        QPoint point = browser->cursorRect(at).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
    }

    QTemporaryDir FDir;
    std::string FFolder;
    std::unique_ptr<THelpViewer> FViewer;
};

std::unique_ptr<QObject> CreateHelpViewerTest() {
    return std::make_unique<THelpViewerTest>();
}

#include "HelpViewerTest.moc"
