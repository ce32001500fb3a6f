/*
 * Shows local HTML help pages in a non-modal top-level window around a QTextBrowser whose own link
 * following is off, so each click goes through LinkClicked. ShowTopic maps a help file name to its
 * page, checks that the page can be read, and loads it with the topic as URL fragment. The window
 * title follows the document title, or else the file name.
 */
#include "platform/qt/HelpViewer.h"

#include "platform/FileError.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>

THelpViewer::THelpViewer(const std::string& folder, QWidget* parent)
    : QWidget(parent, Qt::Window), FFolder(folder), FBrowser(new QTextBrowser(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FBrowser);
    FBrowser->setOpenLinks(false);
    connect(FBrowser, &QTextBrowser::anchorClicked, this, &THelpViewer::LinkClicked);
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this] {
        QString title = FBrowser->documentTitle();
        setWindowTitle(title.isEmpty() ? FBrowser->source().fileName() : title);
    });
    resize(640, 480);
}

std::string THelpViewer::HelpPagePath(const std::string& folder, const std::string& helpFile) {
    std::string page = helpFile;
    // The extension is compared in any case: "SPELLCHECK.HLP" becomes "SPELLCHECK.html".
    if (page.size() >= 4) {
        std::string extension = page.substr(page.size() - 4);
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".hlp") page.replace(page.size() - 4, 4, ".html");
    }
    // Only a leading '/' counts as absolute; any other name, empty included, goes after folder,
    // which must end in '/'.
    if (page.empty() || page.front() != '/') page = folder + page;
    return page;
}

void THelpViewer::ShowTopic(const std::string& helpFile, const std::string& topic) {
    std::string path = HelpPagePath(FFolder, helpFile);
    QString file = QString::fromStdString(path);
    QFile page(file);
    // Opened only to prove it readable, then closed; the browser reads the file itself.
    if (!QFileInfo(file).isFile() || !page.open(QIODevice::ReadOnly))
        throw EFileError(FormatFileMessage("Cannot open file %s", path));
    page.close();

    show();
    raise();
    activateWindow();
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setFragment(QString::fromStdString(topic));
    FBrowser->setSource(url);
    // Scrolled again now that the window has its size.
    FBrowser->scrollToAnchor(QString::fromStdString(topic));
}

void THelpViewer::LinkClicked(const QUrl& link) {
    // Resolved against the shown page; a local target that is not an existing .html or .htm file
    // is ignored, not handed to the desktop.
    QUrl target = FBrowser->source().resolved(link);
    if (target.isLocalFile()) {
        // Only help pages open, and only in the help window.
        QFileInfo page(target.toLocalFile());
        QString suffix = page.suffix().toLower();
        if (page.isFile() && (suffix == QLatin1String("html") || suffix == QLatin1String("htm")))
            FBrowser->setSource(target);
        return;
    }
    QDesktopServices::openUrl(target);
}
