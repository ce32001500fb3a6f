#include "platform/qt/RichEditAdapter.h"

#include "platform/CharFold.h"
#include "platform/CodePage.h"
#include "platform/qt/QtText.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

// Unicode (BMP) to byte of the word view of one code page, one lookup per
// character.
const std::array<char, 0x10000>& EncodeTable(int codePage) {
    static std::map<int, std::unique_ptr<std::array<char, 0x10000>>> tables;
    auto& table = tables[codePage];
    if (!table) {
        const TCodePage& page = TCodePage::Get(codePage);
        table = std::make_unique<std::array<char, 0x10000>>();
        for (char32_t c = 0; c < 0x10000; ++c)
            (*table)[c] = static_cast<char>(page.WordByte(c));
        // Lone surrogates are no characters of any code page.
        for (char32_t c = 0xD800; c < 0xE000; ++c)
            (*table)[c] = '?';
    }
    return *table;
}

constexpr std::uint8_t HebrewCharSet = 177, ArabicCharSet = 178;

// A paragraph this long (characters) takes long to lay out.
constexpr int LongParagraph = 64 * 1024;
// Plain text inserted holds a longer line in blocks of about this many
// characters: a change in one lays out a few milliseconds' worth.
constexpr qsizetype SoftParagraph = 16 * 1024;
// Marks a block that goes on with the paragraph before it. A block format
// survives undo and redo, and a block joined to the one before it takes that
// one's format, so the mark stays with the break it describes.
constexpr int SoftStartProperty = QTextFormat::UserProperty + 0x50A;

bool IsLineBreak(char16_t c) {
    // Paragraph and line separators, and the start and end of a frame (table),
    // all of which end a line of the text.
    return c == 0x2029 || c == 0x2028 || c == 0xFDD0 || c == 0xFDD1;
}

bool IsMark(char16_t c) {
    return c >= 0x300 && !QChar::isSurrogate(c) && KindOf(c) == TCharKind::Mark;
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

// How a pasted line ended, kept in the user state of the block it ends: the
// separator character itself, or CrLf. A block without one (typed, or from
// rich text) ends as the text's first line did.
constexpr int CrLf = 0x0D0A;

bool IsPlainLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// The line end that text starts at i, as the editor splits text into blocks
// (CR LF is one), and its length.
int LineEndAt(const QString& text, qsizetype i, qsizetype& length) {
    const char16_t c = text[i].unicode();
    length = 1;
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        length = 2;
        return CrLf;
    }
    return IsPlainLineEnd(c) ? c : 0;
}

QString LineEndText(int lineEnd) {
    return lineEnd == CrLf ? QStringLiteral("\r\n") : QString(QChar(char16_t(lineEnd)));
}

// A copy's rich formats are made only when a program asks for them: for a
// long text they take long to build, and so does a copy of the selection.
// They are made from the editor's text while it is unchanged since the copy,
// else from the copy's plain text.
class TSelectionMimeData : public QMimeData {
public:
    // selection: the selection while the text is unchanged, else an empty fragment.
    TSelectionMimeData(std::function<QTextDocumentFragment()> selection, const QString& plain)
        : FSelection(std::move(selection)) {
        setText(plain);
    }
    QStringList formats() const override { return {PlainFormat, HtmlFormat, OdfFormat}; }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override {
        auto* self = const_cast<TSelectionMimeData*>(this);
        if ((mime == HtmlFormat || mime == OdfFormat) && !FRichMade) {
            self->FRichMade = true;
            QTextDocumentFragment rich = FSelection();
            if (rich.isEmpty()) rich = QTextDocumentFragment::fromPlainText(text());
            self->setHtml(rich.toHtml());
            QBuffer buffer;
            QTextDocumentWriter writer(&buffer, "ODF");
            writer.write(rich);
            self->setData(OdfFormat, buffer.data());
        }
        return QMimeData::retrieveData(mime, type);
    }

private:
    static inline const QString PlainFormat = QStringLiteral("text/plain");
    static inline const QString HtmlFormat = QStringLiteral("text/html");
    static inline const QString OdfFormat =
        QStringLiteral("application/vnd.oasis.opendocument.text");
    std::function<QTextDocumentFragment()> FSelection;
    bool FRichMade = false;
};

// Parses pasted HTML: a document without a parent would read a style sheet
// that the HTML links to from its file.
class TRefusingDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(PlaceholderImage()); }
};

} // namespace

// The editor's screen as its layout measures it. The layout asks for the
// resolution at every line it moves, and a widget looks its screen up for
// each answer: after an edit early in a long text that was a tenth of the
// work. Read again when the editor is shown or changes screen.
class TRichEdit::TScreenMetrics : public QPaintDevice {
public:
    explicit TScreenMetrics(const QWidget* widget) : FWidget(widget) { Refresh(); }
    void Refresh() {
        FDpi = {FWidget->logicalDpiX(), FWidget->logicalDpiY(), FWidget->physicalDpiX(),
                FWidget->physicalDpiY()};
        FRatio = FWidget->devicePixelRatioF();
        FDepth = FWidget->depth();
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return FDpi[metric - PdmDpiX];
        case PdmDevicePixelRatio:
            return static_cast<int>(FRatio);
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(FRatio * devicePixelRatioFScale());
        case PdmDepth:
            return FDepth;
        case PdmNumColors:
            return FWidget->colorCount();
        case PdmWidth:
            return FWidget->width();
        case PdmHeight:
            return FWidget->height();
        case PdmWidthMM:
            return FWidget->widthMM();
        case PdmHeightMM:
            return FWidget->heightMM();
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    const QWidget* FWidget;
    std::array<int, 4> FDpi{};
    qreal FRatio = 1;
    int FDepth = 32;
};

TRichEdit::TRichEdit(QWidget* parent)
    : QTextEdit(parent), FScreen(std::make_unique<TScreenMetrics>(viewport())) {
    document()->documentLayout()->setPaintDevice(FScreen.get());
    WatchDocument();
    SetTextDirection();
    // Shaping scripts that need none (kerning, ligatures) is half the layout
    // of a long text; the scripts that need it are shaped all the same.
    QFont plain = font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    setFont(plain);
}

void TRichEdit::KeepLongLayouts(QTextBlock block, int end) {
    for (; block.isValid() && block.position() <= end; block = block.next())
        if (block.length() > LongParagraph) block.layout()->setCacheEnabled(true);
}

void TRichEdit::WatchDocument() {
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                ++FChanges;
                UpdateByteView(position, removed, added);
                KeepLongLayouts(document()->findBlock(position), position + added);
                if (FSoftJoins && position > 0) {
                    FEditStarts.push_back(position);
                    QTimer::singleShot(0, this, [this] { KeepStarts(); });
                }
            });
}

void TRichEdit::KeepStarts() {
    std::vector<int> starts;
    starts.swap(FEditStarts);
    if (!FViewValid) return;
    auto before = [](const TIrregular& r, int p) { return r.Position < p; };
    for (int start : starts) {
        // The byte view, not read again there, still knows the break.
        auto at = std::lower_bound(FIrregulars.begin(), FIrregulars.end(), start - 1, before);
        if (at == FIrregulars.end() || at->Position != start - 1 || at->Kind == TKind::Pair)
            continue;
        const QTextBlock block = document()->findBlock(start);
        const bool soft = at->Kind == TKind::Soft;
        if (block.position() != start || StartsSoftly(block) == soft) continue;
        QTextCursor cursor(document());
        cursor.joinPreviousEditBlock();
        SetSoft(block, soft);
        cursor.endEditBlock();
    }
}

TRichEdit::~TRichEdit() {
    // The document outlives the measures by a moment.
    document()->documentLayout()->setPaintDevice(nullptr);
}

bool TRichEdit::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        FScreen->Refresh();
    return QTextEdit::event(event);
}

QVariant TRichEdit::loadResource(int, const QUrl&) {
    // Anything but null keeps the document from reading the named file.
    return QVariant(PlaceholderImage());
}

void TRichEdit::AppendBytes(const QString& raw, int position, std::string& bytes,
                            std::vector<TIrregular>& irregulars) const {
    const int codePage = CodePageOfCharSet(FCharSet);
    const std::array<char, 0x10000>& encode = EncodeTable(codePage);
    const qsizetype n = raw.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(raw.constData());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = chars[i];
        const int at = position + static_cast<int>(i);
        if (IsLineBreak(c)) {
            if (c == 0x2029 && FSoftJoins && IsSoftJoin(at)) {
                irregulars.push_back({at, static_cast<int>(bytes.size()), TKind::Soft});
                continue;
            }
            irregulars.push_back({at, static_cast<int>(bytes.size()), TKind::LineBreak});
            bytes += "\r\n";
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(chars[i + 1])) {
            irregulars.push_back({at, static_cast<int>(bytes.size()), TKind::Pair});
            bytes.push_back(static_cast<char>(
                TCodePage::Get(codePage).WordByte(QChar::surrogateToUcs4(c, chars[i + 1]))));
            ++i;
        } else {
            bytes.push_back(encode[c]);
            // A combining mark may make the letter before it another.
            if (bytes.back() == static_cast<char>(WordView::MarkByte) && i > 0 &&
                bytes.size() > 1 && !IsLineBreak(chars[i - 1]) &&
                !QChar::isSurrogate(chars[i - 1])) {
                const unsigned char letter = TCodePage::Get(codePage).ComposedByte(chars[i - 1], c);
                if (letter != 0) bytes[bytes.size() - 2] = static_cast<char>(letter);
            }
        }
    }
}

void TRichEdit::BuildByteView() const {
    const QString raw = document()->toRawText();
    FBytes.clear();
    FIrregulars.clear();
    FBytes.reserve(static_cast<size_t>(raw.size()) +
                   static_cast<size_t>(document()->blockCount()) * 2);
    AppendBytes(raw, 0, FBytes, FIrregulars);
    FPositions = static_cast<int>(raw.size());
    FViewValid = true;
    ++FBuilds;
}

void TRichEdit::UpdateByteView(int position, int removed, int added) {
    // An undo or a redo may report less than it changed: the view is then
    // read afresh. Either leaves steps to redo, or fewer than before.
    const QTextDocument* doc = document();
    const int redoSteps = doc->availableRedoSteps();
    const bool undoOrRedo = redoSteps > 0 || redoSteps < FRedoSteps;
    FRedoSteps = redoSteps;
    if (!FViewValid) return;
    // The document's last paragraph separator is no part of the text. A
    // change that does not add up (a cleared document reports that end, too)
    // is rebuilt in full when next needed.
    const int positions = doc->characterCount() - 1;
    if (undoOrRedo || position < 0 || removed < 0 || added < 0 || position + removed > FPositions ||
        FPositions - removed + added != positions) {
        InvalidateByteView();
        return;
    }
    // A surrogate pair is two neighbours: a change can join or split one at
    // either edge, so the neighbour there is read again with the change.
    int from = position;
    int oldEnd = position + removed;
    int newEnd = position + added;
    if (from > 0 && QChar::isHighSurrogate(doc->characterAt(from - 1).unicode())) --from;
    if (newEnd < positions && QChar::isLowSurrogate(doc->characterAt(newEnd).unicode())) {
        ++oldEnd;
        ++newEnd;
    }
    // A combining mark and the letter before it are one byte apart: a change
    // next to a mark, or one that took the mark a letter was joined with,
    // reads that letter again.
    if (newEnd < positions && IsMark(doc->characterAt(newEnd).unicode())) {
        ++oldEnd;
        ++newEnd;
    }
    if (from > 0 && !QChar::isSurrogate(doc->characterAt(from - 1).unicode())) {
        const char16_t before = doc->characterAt(from - 1).unicode();
        const int offset = OffsetOfPosition(from - 1);
        const char plain =
            IsLineBreak(before) ? '\r' : EncodeTable(CodePageOfCharSet(FCharSet))[before];
        if ((from < positions && IsMark(doc->characterAt(from).unicode())) ||
            (offset < static_cast<int>(FBytes.size()) && FBytes[offset] != plain))
            --from;
    }
    auto before = [](const TIrregular& r, int p) { return r.Position < p; };
    auto first = std::lower_bound(FIrregulars.begin(), FIrregulars.end(), from, before);
    auto last = std::lower_bound(first, FIrregulars.end(), oldEnd, before);
    const int startOffset = OffsetOfPosition(from);
    const int endOffset = OffsetOfPosition(oldEnd);

    QString chars;
    if (newEnd > from) {
        QTextCursor cursor(document());
        cursor.setPosition(from);
        cursor.setPosition(newEnd, QTextCursor::KeepAnchor);
        chars = cursor.selectedText();
        // A selection into a table widens to whole cells.
        if (chars.size() != newEnd - from) {
            InvalidateByteView();
            return;
        }
    }
    std::string bytes;
    std::vector<TIrregular> irregulars;
    bytes.reserve(static_cast<size_t>(chars.size()) + 16);
    AppendBytes(chars, from, bytes, irregulars);
    for (TIrregular& r : irregulars)
        r.Offset += startOffset;

    const int positionShift = added - removed;
    const int offsetShift = static_cast<int>(bytes.size()) - (endOffset - startOffset);
    for (auto it = last; it != FIrregulars.end(); ++it) {
        it->Position += positionShift;
        it->Offset += offsetShift;
    }
    auto at = FIrregulars.erase(first, last);
    FIrregulars.insert(at, irregulars.begin(), irregulars.end());
    FBytes.replace(static_cast<size_t>(startOffset), static_cast<size_t>(endOffset - startOffset),
                   bytes);
    FPositions = positions;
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
    const int positions = r.Positions();
    const int bytes = r.Bytes();
    // Inside a surrogate pair counts as before it; a soft join as after it.
    if (position < r.Position + positions) return r.Offset;
    return r.Offset + bytes + (position - r.Position - positions);
}

int TRichEdit::PositionOfOffset(int offset) const {
    if (!FViewValid) BuildByteView();
    auto next = std::upper_bound(FIrregulars.begin(), FIrregulars.end(), offset,
                                 [](int o, const TIrregular& r) { return o < r.Offset; });
    if (next == FIrregulars.begin()) return offset;
    const TIrregular& r = *(next - 1);
    const int positions = r.Positions();
    const int bytes = r.Bytes();
    // Between CR and LF means the start of the line break; the offset of a
    // soft join is the start of the block after it.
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
    const int position = PositionOfOffset(std::clamp(offset, 0, length));
    // Placing the caret measures its line, which costs a read of the whole
    // paragraph: a long one-line text pays that only when the caret moves.
    const QTextCursor current = textCursor();
    if (!current.hasSelection() && current.position() == position) return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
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

QString TRichEdit::CharsAt(int offset, int length) const {
    const int size = static_cast<int>(Text().size());
    const int start = std::clamp(offset, 0, size);
    const int end = std::clamp(offset + std::max(length, 0), start, size);
    QTextCursor cursor(document());
    cursor.setPosition(PositionOfOffset(start));
    cursor.setPosition(PositionOfOffset(end), QTextCursor::KeepAnchor);
    QString chars = cursor.selectedText();
    chars.replace(QChar::ParagraphSeparator, u'\n');
    chars.replace(QChar::LineSeparator, u'\n');
    return chars;
}

void TRichEdit::SetSelTextBuf(const std::string& text) {
    QTextCursor cursor = textCursor();
    const QTextCharFormat format = cursor.charFormat();
    qsizetype run = cursor.positionInBlock();
    cursor.beginEditBlock();
    const QString chars = DecodeCharSet(text, FCharSet);
    InsertPlain(cursor, chars, 0, chars.size(), format, run);
    cursor.endEditBlock();
    KeepStarts();
    setTextCursor(cursor);
}

bool TRichEdit::StartsSoftly(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().boolProperty(SoftStartProperty);
}

void TRichEdit::SetSoft(const QTextBlock& block, bool soft) {
    if (StartsSoftly(block) == soft) return;
    QTextBlockFormat format = block.blockFormat();
    if (soft)
        format.setProperty(SoftStartProperty, true);
    else
        format.clearProperty(SoftStartProperty);
    QTextCursor(block).setBlockFormat(format);
}

bool TRichEdit::IsSoftJoin(int position) const {
    const QTextBlock next = document()->findBlock(position + 1);
    return next.position() == position + 1 && StartsSoftly(next);
}

void TRichEdit::InsertPlain(QTextCursor& cursor, const QString& text, qsizetype from, qsizetype to,
                            const QTextCharFormat& format, qsizetype& run) {
    // Text inserted in a block takes its format into each block it makes:
    // those of a soft block lose the mark, as their breaks are real.
    auto insert = [&](qsizetype start, qsizetype end) {
        if (start == end) return;
        const int position = cursor.position();
        const bool copies = StartsSoftly(cursor.block());
        cursor.insertText(text.sliced(start, end - start), format);
        if (!copies) return;
        for (QTextBlock b = cursor.document()->findBlock(position).next();
             b.isValid() && b.position() <= cursor.position(); b = b.next())
            SetSoft(b, false);
    };
    auto blank = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'\t'; };
    if (cursor.hasSelection()) cursor.removeSelectedText();
    qsizetype done = from;
    for (qsizetype i = from; i < to; ++i) {
        if (IsPlainLineEnd(text[i].unicode())) {
            run = 0;
            continue;
        }
        // A join comes before the first word after three quarters of a
        // paragraph, or at its end, but never inside a surrogate pair: the
        // same places whatever the pieces the text comes in.
        const bool full = run >= SoftParagraph &&
                          !(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate());
        const bool wordStart = run >= SoftParagraph * 3 / 4 && i > 0 && blank(i - 1) && !blank(i);
        ++run;
        if (!full && !wordStart) continue;
        insert(done, i);
        QTextBlockFormat soft = cursor.blockFormat();
        soft.setProperty(SoftStartProperty, true);
        cursor.insertBlock(soft, format);
        FSoftJoins = true;
        done = i;
        run = 1;
    }
    insert(done, to);
}

void TRichEdit::KeepJoins(int start, int end, bool firstSoft) {
    QTextBlock block = document()->findBlock(start);
    SetSoft(block, firstSoft);
    if (!FSoftJoins) return;
    for (block = block.next(); block.isValid() && block.position() <= end; block = block.next())
        SetSoft(block, false);
}

void TRichEdit::SelectAll() {
    selectAll();
}

// A fragment, or plain text, or long HTML parsed aside into a document of
// its own (Aside: that parse reported its progress).
struct TRichEdit::TPasted {
    QTextDocumentFragment Fragment;
    QString PlainText;
    std::unique_ptr<QTextDocument> Parsed;
    bool Aside = false;
};

bool TRichEdit::FragmentOf(const QMimeData* source, TPasted& pasted) {
    if (!source) return false;
    // Parsing HTML costs a quarter to half a second per megabyte: beyond a
    // few, the plain text that comes with it is pasted instead.
    constexpr qsizetype HugeHtml = 2 * 1024 * 1024;
    if (acceptRichText() && source->hasHtml()) {
        QString html = source->html();
        if (html.size() <= HugeHtml || !source->hasText() || source->text().isEmpty()) {
            if (!ParseHtml(html, pasted)) return false;
            if (!pasted.Fragment.isEmpty() || pasted.Parsed) return true;
        }
    }
    if (source->hasText()) pasted.PlainText = source->text();
    return !pasted.PlainText.isEmpty();
}

bool TRichEdit::ParseHtml(const QString& html, TPasted& pasted) {
    // Inside a drop's edit the window must not repaint: parsed at once.
    // Shorter HTML takes under half a second, and the copies a parse aside
    // costs would only add to it.
    constexpr qsizetype LongHtml = 1024 * 1024;
    if (html.size() < LongHtml || !Progress || FDropping) {
        TRefusingDocument refusing;
        pasted.Fragment = QTextDocumentFragment::fromHtml(html, &refusing);
        return true;
    }
    // The parser builds a document of its own and asks nothing of the
    // window, so it runs on a thread while the window repaints; the share
    // done is guessed from the time, at about 4,000 characters a millisecond.
    // The document it fills moves to the window's thread once whole, so
    // that what is made in it later is made there.
    std::atomic<bool> parsed = false;
    std::unique_ptr<QTextDocument> parsedDocument;
    QThread* const window = QThread::currentThread();
    const QTextDocument* const like = document();
    const TDefaults defaults{like->defaultFont(), like->defaultTextOption(), like->documentMargin(),
                             like->defaultStyleSheet()};
    std::thread parser([&] {
        parsedDocument = std::make_unique<TRefusingDocument>();
        QTextDocument* doc = parsedDocument.get();
        Prepare(*doc, defaults);
        QTextCursor(doc).insertFragment(QTextDocumentFragment::fromHtml(html, doc));
        doc->rootFrame();
        doc->moveToThread(window);
        parsed = true;
    });
    QElapsedTimer time;
    time.start();
    const auto total = static_cast<std::size_t>(html.size());
    bool go = true;
    while (!parsed) {
        const auto guess = static_cast<std::size_t>(time.elapsed()) * 4000;
        if (go) go = Progress(std::min(guess, total * 19 / 20), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    parser.join();
    pasted.Aside = true;
    if (go && !parsedDocument->isEmpty()) pasted.Parsed = std::move(parsedDocument);
    return go;
}

void TRichEdit::PasteFromClipboard() {
    auto report = [this](std::size_t done, std::size_t total) {
        return !Progress || Progress(done, total);
    };
    // Reading a long text from another program takes a while, too.
    if (!report(0, 1)) return;
    TPasted pasted;
    if (!FragmentOf(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard), pasted)) {
        report(1, 1);
        return;
    }
    QTextDocumentFragment& fragment = pasted.Fragment;
    const QString& plainText = pasted.PlainText;

    QTextDocument* doc = document();
    QTextCursor selection = textCursor();
    int start = selection.selectionStart();
    bool whole = start == 0 && selection.selectionEnd() >= doc->characterCount() - 1;
    if (pasted.Parsed) {
        // HTML parsed aside becomes the text as it is, or is copied in.
        if (whole) {
            TakeDocument(std::move(pasted.Parsed));
            FSoftJoins = false;
            FLineEnd = u'\n';
            report(1, 1);
            return;
        }
        fragment = QTextDocumentFragment(pasted.Parsed.get());
    }
    if (whole && fragment.isEmpty()) {
        if (ReplaceDocument(plainText, selection.charFormat())) {
            FLineEnd = u'\n';
            KeepLineEnds(0, document()->characterCount(), plainText, true);
        }
        report(1, 1);
        return;
    }

    // The editor lets go of its caret meanwhile: a caret carried along to the
    // end of a huge text would force the layout of all of it at once.
    setTextCursor(QTextCursor());

    QTextCursor insert = selection;
    if (whole) {
        // Cleared first, the new text counts as a fresh document, which is laid
        // out step by step; without undo records the insertion is fast.
        // Any other change in the same edit (even of a format) would make it
        // one synchronous layout of the whole text.
        bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        insert.beginEditBlock();
        doc->clear();
        FSoftJoins = false;
        insert.setPosition(0);
        insert.insertFragment(fragment);
        insert.endEditBlock();
        doc->setUndoRedoEnabled(undo);
        FLineEnd = u'\n';
    } else {
        PastePart(insert, fragment, plainText);
    }
    QTextCursor caret(doc);
    caret.setPosition(start);
    setTextCursor(caret);
    report(1, 1);
}

bool TRichEdit::ReplaceDocument(const QString& text, const QTextCharFormat& format) {
    QTextDocument* old = document();
    // The editor's document is built the same way and shows nothing of this
    // one until it is whole; as its child, it loads resources as the editor.
    auto built = std::make_unique<QTextDocument>(this);
    Prepare(*built, {old->defaultFont(), old->defaultTextOption(), old->documentMargin(),
                     old->defaultStyleSheet()});
    QTextCursor insert(built.get());
    const qsizetype n = text.size();
    // The joins are looked for in the new document only: if the paste stops,
    // the old one goes on as it was.
    const bool oldJoins = FSoftJoins;
    FSoftJoins = false;
    qsizetype run = 0;
    // The pieces are most of the work; the editor's first layout the rest.
    const auto share = [n](qsizetype done) { return static_cast<std::size_t>(done) * 9 / 10; };
    for (qsizetype done = 0; done < n;) {
        const qsizetype end = PieceEnd(text, done, PasteStep);
        // Outside an edit, the cursor measures its place after the insertion,
        // which reads the whole paragraph so far.
        insert.beginEditBlock();
        InsertPlain(insert, text, done, end, format, run);
        insert.endEditBlock();
        done = end;
        if (Progress && !Progress(share(done), static_cast<std::size_t>(n))) {
            FSoftJoins = oldJoins;
            return false;
        }
    }
    TakeDocument(std::move(built));
    return true;
}

void TRichEdit::Prepare(QTextDocument& doc, const TDefaults& defaults) {
    doc.setUndoRedoEnabled(false);
    // No layout until the editor sets the page size: each piece is only stored.
    doc.setPageSize(QSizeF(0, 0));
    doc.setDefaultFont(defaults.Font);
    doc.setDefaultTextOption(defaults.Option);
    doc.setDocumentMargin(defaults.Margin);
    doc.setDefaultStyleSheet(defaults.StyleSheet);
}

void TRichEdit::TakeDocument(std::unique_ptr<QTextDocument> built) {
    QTextDocument* old = document();
    // As the editor's child, the document loads resources as the editor.
    built->setParent(this);
    // Made now, the layout would lay out each piece's paragraph.
    built->documentLayout()->setPaintDevice(FScreen.get());
    const bool undo = old->isUndoRedoEnabled();
    // The editor deletes the document it made itself; one built here before
    // is this editor's child.
    const QPointer<QTextDocument> previous(old);
    setDocument(built.get());
    // A document given to the editor keeps its undo switched off.
    built->setUndoRedoEnabled(undo);
    built.release(); // the editor's child from now on
    if (previous && previous->parent() == this) delete previous;
    WatchDocument();
    FRedoSteps = 0;
    ++FChanges;
    InvalidateByteView();
}

void TRichEdit::insertFromMimeData(const QMimeData* source) {
    TPasted pasted;
    const bool pasteable = FragmentOf(source, pasted);
    if (pasted.Parsed) pasted.Fragment = QTextDocumentFragment(pasted.Parsed.get());
    QTextCursor cursor = textCursor();
    if (pasteable && PastePart(cursor, pasted.Fragment, pasted.PlainText)) setTextCursor(cursor);
    // The parse's progress ends with the paste.
    if (pasted.Aside) Progress(1, 1);
}

qsizetype TRichEdit::PieceEnd(const QString& text, qsizetype done, qsizetype step) {
    const qsizetype n = text.size();
    qsizetype end = std::min(n, done + std::max<qsizetype>(step, 2));
    // A CR LF is one line end and a surrogate pair one character: no piece
    // ends inside either.
    if (end < n && (text[end - 1] == u'\r' || text[end - 1].isHighSurrogate())) ++end;
    return end;
}

bool TRichEdit::PastePart(QTextCursor& cursor, const QTextDocumentFragment& fragment,
                          const QString& plainText) {
    const int start = cursor.selectionStart();
    const bool firstSoft = StartsSoftly(document()->findBlock(start));
    const QTextCharFormat format = cursor.charFormat();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (!fragment.isEmpty()) {
        cursor.insertFragment(fragment);
        KeepJoins(start, cursor.position(), firstSoft);
        cursor.endEditBlock();
        KeepStarts();
        return true;
    }
    // Each piece is laid out as its edit ends, so the window can repaint
    // between them; all of them are one step to undo. Inside a drop's edit
    // nothing is laid out before its end: one piece.
    qsizetype run = cursor.positionInBlock();
    const qsizetype n = plainText.size();
    const auto total = static_cast<std::size_t>(n);
    const qsizetype step = FDropping ? n : PasteStep;
    for (qsizetype done = 0;;) {
        const qsizetype end = PieceEnd(plainText, done, step);
        InsertPlain(cursor, plainText, done, end, format, run);
        cursor.endEditBlock();
        done = end;
        if (done >= n) {
            if (Progress && step < n) Progress(total, total);
            break;
        }
        if (Progress && !Progress(static_cast<std::size_t>(done), total) &&
            document()->isUndoRedoEnabled()) {
            document()->undo();
            Progress(total, total);
            return false;
        }
        cursor.joinPreviousEditBlock();
    }
    KeepLineEnds(start, cursor.position(), plainText, false);
    KeepStarts();
    return true;
}

void TRichEdit::KeepLineEnds(int start, int end, const QString& text, bool whole) {
    QTextBlock block = document()->findBlock(start);
    // A block that ends in a soft join ends no line.
    auto lineEnding = [](QTextBlock b) {
        while (StartsSoftly(b.next()))
            b = b.next();
        return b;
    };
    // The block the text went into ends, after the text, as it did before.
    const int blockEnd = block.userState();
    bool found = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length;
        const int lineEnd = LineEndAt(text, i, length);
        if (!lineEnd) continue;
        i += length - 1;
        if (whole && !found) FLineEnd = lineEnd;
        found = true;
        block = lineEnding(block);
        if (!block.isValid()) return;
        block.setUserState(lineEnd);
        block = block.next();
    }
    // Went the text into a block that ended softly, the line the text ends in
    // goes on beyond it and ends as it did.
    block = lineEnding(block);
    if (found && block.isValid() && block.position() <= end) block.setUserState(blockEnd);
}

QString TRichEdit::PlainTextOf(const QTextCursor& selection) const {
    // The characters as the document holds them, in one piece; each block
    // separator among them becomes the line end that its block recorded.
    const QString raw = selection.selectedText();
    QString text;
    text.reserve(raw.size() + raw.size() / 16);
    QTextBlock block = document()->findBlock(selection.selectionStart());
    qsizetype done = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        if (c != 0x2029 && c != 0xFDD0 && c != 0xFDD1) continue;
        text += QStringView(raw).sliced(done, i - done);
        const QTextBlock next = block.next();
        if (!StartsSoftly(next))
            text += LineEndText(block.userState() > 0 ? block.userState() : FLineEnd);
        block = next;
        done = i + 1;
    }
    text += QStringView(raw).sliced(done);
    return text;
}

QMimeData* TRichEdit::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    // A rich copy of blocks joined softly would hold a paragraph for each:
    // it is made from the plain text instead.
    bool joined = false;
    if (FSoftJoins) {
        if (!FViewValid) BuildByteView();
        auto at = std::lower_bound(FIrregulars.begin(), FIrregulars.end(), start,
                                   [](const TIrregular& r, int p) { return r.Position < p; });
        for (; at != FIrregulars.end() && at->Position < end && !joined; ++at)
            joined = at->Kind == TKind::Soft;
    }
    auto unchanged = [editor = QPointer<const TRichEdit>(this), changes = FChanges, start, end,
                      joined] {
        if (!editor || editor->FChanges != changes || joined) return QTextDocumentFragment();
        QTextCursor cursor(editor->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        return QTextDocumentFragment(cursor);
    };
    return new TSelectionMimeData(unchanged, PlainTextOf(selection));
}

void TRichEdit::dropEvent(QDropEvent* event) {
    FDropping = true;
    QTextEdit::dropEvent(event);
    FDropping = false;
    // Moving text removes it in one place and inserts it in another in one
    // edit; the document reports such a change short of its end.
    InvalidateByteView();
}

void TRichEdit::CopyToClipboard() {
    copy();
}

void TRichEdit::SetDefaultCharSet(std::uint8_t charSet) {
    if (charSet == FCharSet) return;
    FCharSet = charSet;
    InvalidateByteView();
    SetTextDirection();
}

void TRichEdit::SetTextDirection() {
    // Left to find out, the layout reads each paragraph up to its first
    // letter after every edit, all those after the edited one too; only the
    // right-to-left scripts need that.
    const bool rightToLeft = FCharSet == HebrewCharSet || FCharSet == ArabicCharSet;
    const Qt::LayoutDirection direction = rightToLeft ? Qt::LayoutDirectionAuto : Qt::LeftToRight;
    QTextOption option = document()->defaultTextOption();
    if (option.textDirection() == direction) return;
    option.setTextDirection(direction);
    document()->setDefaultTextOption(option);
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

void TRichEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    QTextCursor cursor = textCursor();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool erase =
        (key == Qt::Key_Backspace || key == Qt::Key_Delete) && !cursor.hasSelection();
    if (isReadOnly() || !FSoftJoins || (!enter && !erase)) {
        QTextEdit::keyPressEvent(event);
        KeepStarts();
        return;
    }
    if (erase) {
        // A soft join is no character: the key takes the one beyond it.
        if (key == Qt::Key_Backspace)
            while (cursor.atBlockStart() && StartsSoftly(cursor.block()) &&
                   cursor.movePosition(QTextCursor::PreviousCharacter)) {
            }
        else
            while (cursor.atBlockEnd() && StartsSoftly(cursor.block().next()) &&
                   cursor.movePosition(QTextCursor::NextCharacter)) {
            }
        setTextCursor(cursor);
        QTextEdit::keyPressEvent(event);
        KeepStarts();
        return;
    }
    // The block Qt makes takes the format of the one split: its break is real.
    const int start = cursor.selectionStart();
    const bool firstSoft = StartsSoftly(document()->findBlock(start));
    cursor.beginEditBlock();
    QTextEdit::keyPressEvent(event);
    KeepJoins(start, textCursor().position(), firstSoft);
    cursor.endEditBlock();
    KeepStarts();
}

void TRichEdit::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}
