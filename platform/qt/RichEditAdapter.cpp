#include "platform/qt/RichEditAdapter.h"

#include "platform/CodePage.h"
#include "platform/qt/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

// Unicode (BMP) to byte of one code page, one lookup per character.
const std::array<char, 0x10000>& EncodeTable(int codePage) {
    static std::map<int, std::unique_ptr<std::array<char, 0x10000>>> tables;
    auto& table = tables[codePage];
    if (!table) {
        const TCodePage& page = TCodePage::Get(codePage);
        table = std::make_unique<std::array<char, 0x10000>>();
        for (char32_t c = 0; c < 0x10000; ++c)
            (*table)[c] = page.Encode(c);
        // Lone surrogates are no characters of any code page.
        for (char32_t c = 0xD800; c < 0xE000; ++c)
            (*table)[c] = '?';
    }
    return *table;
}

bool IsLineBreak(char16_t c) {
    // Paragraph and line separators, and the start and end of a frame (table),
    // all of which end a line of the text.
    return c == 0x2029 || c == 0x2028 || c == 0xFDD0 || c == 0xFDD1;
}

// What any resource of the text shows instead of being loaded: a small frame.
const QImage& PlaceholderImage() {
    static const QImage image = [] {
        QImage frame(16, 16, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(0, 0, 15, 15);
        return frame;
    }();
    return image;
}

// Parses pasted HTML: a document without a parent would read a style sheet
// that the HTML links to from its file.
class TRefusingDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(PlaceholderImage()); }
};

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
    connect(this, &QTextEdit::textChanged, this, [this] { InvalidateByteView(); });
}

TRichEdit::~TRichEdit() = default;

QVariant TRichEdit::loadResource(int, const QUrl&) {
    // Anything but null keeps the document from reading the named file.
    return QVariant(PlaceholderImage());
}

void TRichEdit::BuildByteView() const {
    const std::array<char, 0x10000>& encode = EncodeTable(CodePageOfCharSet(FCharSet));
    const QString raw = document()->toRawText();
    const qsizetype n = raw.size();
    FBytes.clear();
    FIrregulars.clear();
    FBytes.reserve(static_cast<size_t>(n) + static_cast<size_t>(document()->blockCount()) * 2);
    const char16_t* chars = reinterpret_cast<const char16_t*>(raw.constData());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = chars[i];
        if (IsLineBreak(c)) {
            FIrregulars.push_back({static_cast<int>(i), static_cast<int>(FBytes.size()), true});
            FBytes += "\r\n";
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(chars[i + 1])) {
            FIrregulars.push_back({static_cast<int>(i), static_cast<int>(FBytes.size()), false});
            FBytes.push_back('?');
            ++i;
        } else {
            FBytes.push_back(encode[c]);
        }
    }
    FViewValid = true;
}

const std::string& TRichEdit::Text() const {
    if (!FViewValid) BuildByteView();
    return FBytes;
}

int TRichEdit::OffsetOfPosition(int position) const {
    if (!FViewValid) BuildByteView();
    auto next = std::upper_bound(FIrregulars.begin(), FIrregulars.end(), position,
                                 [](int p, const TIrregular& r) { return p < r.Position; });
    if (next == FIrregulars.begin()) return position;
    const TIrregular& r = *(next - 1);
    int positions = r.LineBreak ? 1 : 2;
    int bytes = r.LineBreak ? 2 : 1;
    // Inside a surrogate pair counts as before it.
    if (position < r.Position + positions) return r.Offset;
    return r.Offset + bytes + (position - r.Position - positions);
}

int TRichEdit::PositionOfOffset(int offset) const {
    if (!FViewValid) BuildByteView();
    auto next = std::upper_bound(FIrregulars.begin(), FIrregulars.end(), offset,
                                 [](int o, const TIrregular& r) { return o < r.Offset; });
    if (next == FIrregulars.begin()) return offset;
    const TIrregular& r = *(next - 1);
    int positions = r.LineBreak ? 1 : 2;
    int bytes = r.LineBreak ? 2 : 1;
    // Between CR and LF means the start of the line break.
    if (offset < r.Offset + bytes) return r.Position;
    return r.Position + positions + (offset - r.Offset - bytes);
}

int TRichEdit::SelStart() const {
    return OffsetOfPosition(textCursor().selectionStart());
}

int TRichEdit::SelLength() const {
    QTextCursor cursor = textCursor();
    return OffsetOfPosition(cursor.selectionEnd()) - OffsetOfPosition(cursor.selectionStart());
}

void TRichEdit::SetSelStart(int offset) {
    int length = static_cast<int>(Text().size());
    QTextCursor cursor(document());
    cursor.setPosition(PositionOfOffset(std::clamp(offset, 0, length)));
    setTextCursor(cursor);
}

void TRichEdit::SetSelLength(int length) {
    int textLength = static_cast<int>(Text().size());
    int start = SelStart();
    long long end =
        std::clamp(static_cast<long long>(start) + length, 0LL, static_cast<long long>(textLength));
    QTextCursor cursor(document());
    cursor.setPosition(PositionOfOffset(start));
    cursor.setPosition(PositionOfOffset(static_cast<int>(end)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

std::string TRichEdit::SelText() const {
    int start = SelStart();
    return Text().substr(static_cast<size_t>(start), static_cast<size_t>(SelLength()));
}

void TRichEdit::SetSelTextBuf(const std::string& text) {
    QTextCursor cursor = textCursor();
    cursor.insertText(DecodeCharSet(text, FCharSet));
    setTextCursor(cursor);
}

void TRichEdit::SelectAll() {
    selectAll();
}

bool TRichEdit::FragmentOf(const QMimeData* source, bool acceptRich,
                           QTextDocumentFragment& fragment, QString& plainText) {
    if (!source) return false;
    // Parsing HTML costs about a second per megabyte: beyond a few, the plain
    // text that comes with it is pasted instead.
    constexpr qsizetype HugeHtml = 2 * 1024 * 1024;
    if (acceptRich && source->hasHtml()) {
        QString html = source->html();
        if (html.size() <= HugeHtml || !source->hasText() || source->text().isEmpty()) {
            TRefusingDocument refusing;
            fragment = QTextDocumentFragment::fromHtml(html, &refusing);
            if (!fragment.isEmpty()) return true;
        }
    }
    if (source->hasText()) plainText = source->text();
    return !plainText.isEmpty();
}

void TRichEdit::PasteFromClipboard() {
    QTextDocumentFragment fragment;
    QString plainText;
    if (!FragmentOf(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), acceptRichText(),
                    fragment, plainText))
        return;

    QTextDocument* doc = document();
    QTextCursor selection = textCursor();
    int start = selection.selectionStart();
    bool whole = start == 0 && selection.selectionEnd() >= doc->characterCount() - 1;

    // The editor lets go of its caret meanwhile: a caret carried along to the
    // end of a huge text would force the layout of all of it at once.
    setTextCursor(QTextCursor());

    QTextCursor insert = selection;
    if (whole) {
        // Cleared first, the new text counts as a fresh document, which is laid
        // out step by step; without undo records the insertion is fast.
        // Any other change in the same edit (even of a format) would make it
        // one synchronous layout of the whole text.
        QTextCharFormat format = selection.charFormat();
        bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        insert.beginEditBlock();
        doc->clear();
        insert.setPosition(0);
        if (!fragment.isEmpty())
            insert.insertFragment(fragment);
        else
            insert.insertText(plainText, format);
        insert.endEditBlock();
        doc->setUndoRedoEnabled(undo);
    } else {
        insert.beginEditBlock();
        insert.removeSelectedText();
        if (!fragment.isEmpty())
            insert.insertFragment(fragment);
        else
            insert.insertText(plainText);
        insert.endEditBlock();
    }
    QTextCursor caret(doc);
    caret.setPosition(start);
    setTextCursor(caret);
}

void TRichEdit::insertFromMimeData(const QMimeData* source) {
    QTextDocumentFragment fragment;
    QString plainText;
    if (!FragmentOf(source, acceptRichText(), fragment, plainText)) return;
    QTextCursor cursor = textCursor();
    if (!fragment.isEmpty())
        cursor.insertFragment(fragment);
    else
        cursor.insertText(plainText);
    setTextCursor(cursor);
}

void TRichEdit::CopyToClipboard() {
    copy();
}

void TRichEdit::SetDefaultCharSet(std::uint8_t charSet) {
    if (charSet == FCharSet) return;
    FCharSet = charSet;
    InvalidateByteView();
}

void TRichEdit::SetSelectionCharSet(std::uint8_t charSet) {
    SetDefaultCharSet(charSet);
}

void TRichEdit::Refresh() {
    viewport()->repaint();
}

void TRichEdit::SetFocus() {
    setFocus(Qt::OtherFocusReason);
}

void TRichEdit::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}
