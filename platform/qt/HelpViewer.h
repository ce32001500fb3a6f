#pragma once

#include <QWidget>

#include <string>

class QTextBrowser;
class QUrl;

// The program's help window: the HTML page that stands in for a Windows help
// file, shown beside the program's other windows (not modal) and scrolled to
// a topic, which is an anchor of the page. Links within the help stay in the
// window; other links open in the desktop's browser when clicked.
class THelpViewer : public QWidget {
    Q_OBJECT

public:
    // folder: the program folder with its trailing "/", where a help file
    // named without a folder lies.
    explicit THelpViewer(const std::string& folder, QWidget* parent = nullptr);

    // Shows the topic of the help file ("SPELLCHECK.HLP", "Main"). Throws
    // EFileError "Cannot open file %s" with the page's path when the page
    // cannot be read.
    void ShowTopic(const std::string& helpFile, const std::string& topic);

    // The page of a help file: ".hlp" becomes ".html", a bare name lies in the folder.
    static std::string HelpPagePath(const std::string& folder, const std::string& helpFile);

    QTextBrowser* Browser() const { return FBrowser; }

private:
    void LinkClicked(const QUrl& link);

    std::string FFolder;
    QTextBrowser* FBrowser;
};
