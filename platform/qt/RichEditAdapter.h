#pragma once

#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMimeData;
class QTextBlock;
class QTextCharFormat;
class QTextDocumentFragment;

// The rich-text editor as the spelling check sees it: its text as bytes of
// one 8-bit code page, and offsets in which every line break is CR LF and
// counts two.
//
// The editor itself keeps Unicode; the byte view is the code page's word
// view (platform/CodePage.h): a character that the code page lacks is '?'
// (so it separates words), or a stand-in that keeps its word whole (the
// letter of a stress-marked one, a marker for a combining mark or a letter
// of another script), and stays intact in the text. One byte per character
// (a line break two, CR LF), also for one outside the Basic Multilingual
// Plane.
//
// Nothing the text merely names (an image, a style sheet) is ever loaded from
// a file or the network: resources come out as a placeholder picture. This
// holds for the editor's own document; do not give it another one.
class TRichEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    // The whole text, line breaks as CR LF. Built once, then kept in step
    // with each change of the document, so a command pays for what it
    // reads rather than for the whole text; the reference is valid until
    // the next change.
    const std::string& Text() const;
    // The caret, or the start of the selection.
    int SelStart() const;
    // Places the caret with nothing selected; an offset past the end puts it
    // at the end, and an offset between CR and LF at the start of that break.
    void SetSelStart(int offset);
    // 0 when nothing is selected.
    int SelLength() const;
    // Keeps the selection's start, selects that many characters from it
    // (up to the end of the text) and scrolls the caret into view.
    void SetSelLength(int length);
    std::string SelText() const;
    // The editor's own characters at the offsets [offset, offset + length),
    // which the byte view may stand for by others; line breaks as LF.
    QString CharsAt(int offset, int length) const;
    // Replaces the selection (inserts at the caret when nothing is selected)
    // and leaves the caret right after the inserted text, nothing selected.
    // CR LF, a lone CR and a lone LF each become a line break.
    void SetSelTextBuf(const std::string& text);
    void SelectAll();
    // Replaces the selection with the clipboard's rich text (HTML) or plain
    // text and leaves the caret at the start of the pasted content, nothing
    // selected and without scrolling, so that a huge paste is not laid out
    // at once. HTML of more than 2 MB pastes as the plain text beside it,
    // when there is one. With nothing pasteable on the clipboard (no text
    // format, or only empty text) the text stays unchanged. Replacing the
    // whole text also clears the undo history.
    //
    // Plain text over the whole text is built aside in pieces of PasteStep
    // characters and then takes the old text's place at once; over a part
    // (here or by Ctrl+V) it goes in in such pieces, each laid out before the
    // next, as one step to undo. HTML of a million characters or more is
    // parsed on a thread of its own meanwhile. Progress hears of each piece
    // (of a guess of the parse's share), and when it answers false the paste
    // stops and the text stays as it was.
    void PasteFromClipboard();
    std::function<bool(std::size_t done, std::size_t total)> Progress;
    qsizetype PasteStep = 1 << 20;
    // Puts the selection on the clipboard as plain text, HTML and ODF. The
    // plain text holds every character as the editor has it (a no-break
    // space, a line separator) and each line end as it was pasted (CR LF,
    // LF, CR, a paragraph separator); the rich formats are made only when a
    // program asks for them (from the plain text once the editor has
    // changed). None needs the text laid out or copied first.
    void CopyToClipboard();
    // The code page of the byte view. The editor keeps one character set for
    // all its text, so both set the same.
    void SetDefaultCharSet(std::uint8_t charSet);
    void SetSelectionCharSet(std::uint8_t charSet);
    std::uint8_t CharSet() const { return FCharSet; }
    // Repaints the editor at once.
    void Refresh();
    void SetFocus();

    // Editor offset of a cursor position and back.
    int OffsetOfPosition(int position) const;
    int PositionOfOffset(int offset) const;
    // How often the byte view was read from the whole document.
    int ByteViewBuilds() const { return FBuilds; }
    // The block goes on with the paragraph before it: the break before it is
    // a soft join.
    static bool StartsSoftly(const QTextBlock& block);

signals:
    // A mouse button was pressed; the caret has already moved to the point.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point);

protected:
    bool event(QEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One character whose Unicode length differs from its byte length: a
    // line break (one position, CR LF), a surrogate pair (two positions, one
    // byte) or a soft join (one position, no byte). The mapping is linear
    // between them.
    enum class TKind : std::uint8_t { LineBreak, Pair, Soft };
    struct TIrregular {
        int Position;
        int Offset;
        TKind Kind;
        int Positions() const { return Kind == TKind::Pair ? 2 : 1; }
        int Bytes() const { return Kind == TKind::LineBreak ? 2 : Kind == TKind::Pair ? 1 : 0; }
    };

    // The paragraphs' direction: left to right unless the code page is of a
    // right-to-left script.
    void SetTextDirection();
    void WatchDocument();
    // A paragraph's layout forgets its glyphs once done, and every caret
    // placed, measured or drawn in it then reads the whole paragraph again:
    // the long ones among the blocks from block up to position end keep them.
    static void KeepLongLayouts(QTextBlock block, int end);
    // Puts the clipboard's content in place of the cursor's selection in one
    // edit, plain text in pieces of PasteStep characters, of which Progress
    // hears; false when Progress stopped it, and the text is as before.
    bool PastePart(QTextCursor& cursor, const QTextDocumentFragment& fragment,
                   const QString& plainText);
    // Where the piece of text from done ends: step characters on, but not
    // inside a CR LF or a surrogate pair.
    static qsizetype PieceEnd(const QString& text, qsizetype done, qsizetype step);
    // Puts text in place of the whole document, built aside in pieces; false
    // when Progress stopped it.
    bool ReplaceDocument(const QString& text, const QTextCharFormat& format);
    // Puts text[from, to) in place of the cursor's selection, a line longer
    // than a paragraph should be in blocks joined softly. run: the characters
    // of the line before the cursor, kept up to date for the next piece.
    void InsertPlain(QTextCursor& cursor, const QString& text, qsizetype from, qsizetype to,
                     const QTextCharFormat& format, qsizetype& run);
    // After an insertion made by Qt over [start, end): the block holding start
    // begins as it did (soft when firstSoft), every break inserted is real.
    void KeepJoins(int start, int end, bool firstSoft);
    static void SetSoft(const QTextBlock& block, bool soft);
    // An edit that removes text from the start of a block gives that block
    // the format of the last block it reaches, and with it that block's
    // start: each block where an edit began starts again as the byte view
    // knew it. Joins the last undo step.
    void KeepStarts();
    // The separator at position is a soft join.
    bool IsSoftJoin(int position) const;
    void BuildByteView() const;
    void InvalidateByteView() { FViewValid = false; }
    // Brings the byte view in step with a change of the document: the
    // characters [position, position + removed) became added new ones.
    void UpdateByteView(int position, int removed, int added);
    // Appends the bytes of chars, whose first is at position, and their
    // irregulars.
    void AppendBytes(const QString& chars, int position, std::string& bytes,
                     std::vector<TIrregular>& irregulars) const;
    // Records in each block that plain text inserted over [start, end) made
    // which line end ended it there, for the plain-text copy. A text that
    // replaced the whole document also gives the line end of blocks that
    // record none.
    void KeepLineEnds(int start, int end, const QString& text, bool whole);
    // The selection as plain text, line ends as they were given.
    QString PlainTextOf(const QTextCursor& selection) const;
    // What a paste puts in.
    struct TPasted;
    // The clipboard's content; false when nothing is pasteable or Progress
    // stopped the parse.
    bool FragmentOf(const QMimeData* source, TPasted& pasted);
    // Parses pasted HTML into a fragment, or a long one on a thread of its
    // own, of which Progress hears, into a document. False when Progress
    // stopped it.
    bool ParseHtml(const QString& html, TPasted& pasted);
    // What a document built aside takes from the editor's.
    struct TDefaults {
        QFont Font;
        QTextOption Option;
        qreal Margin;
        QString StyleSheet;
    };
    static void Prepare(QTextDocument& doc, const TDefaults& defaults);
    // Makes built the editor's document in place of its own.
    void TakeDocument(std::unique_ptr<QTextDocument> built);

    std::uint8_t FCharSet = 0;
    mutable bool FViewValid = false;
    mutable std::string FBytes;
    mutable std::vector<TIrregular> FIrregulars;
    // The number of characters (positions) the byte view covers.
    mutable int FPositions = 0;
    mutable int FBuilds = 0;
    int FRedoSteps = 0;
    // Counts the document's changes, so a copy knows whether it still holds.
    unsigned FChanges = 0;
    int FLineEnd = u'\n';
    // The document may hold soft joins; without any, none is looked for.
    bool FSoftJoins = false;
    bool FDropping = false;
    // Where the edits since the last KeepStarts began.
    std::vector<int> FEditStarts;
    // What the layout measures with, in place of the editor's viewport.
    class TScreenMetrics;
    std::unique_ptr<TScreenMetrics> FScreen;
};
