#pragma once

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;

// Event handlers as the owner assigns them: one per event, with the sender.
using TNotifyEvent = std::function<void(QObject* sender)>;
// A typed character (a byte of the control's code page); setting it to 0
// swallows the key, another value types that character instead.
using TKeyPressEvent = std::function<void(QObject* sender, char& key)>;

// The one click handler of a tool button. Tag marks who installed it, so a
// control can recognise its own handler when a button is assigned again.
TNotifyEvent ClickHandler(QToolButton* button);
const void* ClickHandlerTag(QToolButton* button);
void SetClickHandler(QToolButton* button, TNotifyEvent handler, const void* tag = nullptr);

enum TSorted : std::uint8_t { byText = 0, byTime = 1, byIndex = 2 };
// OLE Automation dates: days since 30 December 1899, time of day as fraction.
using TTimeArray = std::vector<double>;
using TWordArray = std::vector<std::uint16_t>;

// An editable combo box whose list is a history: every item carries a time
// stamp and an index number, the list is kept by text, time or index, Back
// and Next step through it by time, and it is saved to a history list file.
// Texts are bytes of the code page given by SetCodePage; copying from the
// edit field never reaches the clipboard.
class TBibleComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TBibleComboBox(QWidget* parent = nullptr);
    ~TBibleComboBox() override;

    void Add(std::uint16_t index, const std::string& text, double time);
    // Ignored when position is outside 0 .. count.
    void Insert(int position, std::uint16_t index, double time, const std::string& text);
    // Empties the list; the edit text stays.
    void Clear();
    // The change notification: fires OnChange, then takes the selected item's time.
    void Change();
    // Throws EFileError when the folder cannot be created or the file not written.
    void SaveToFile(const std::string& fileName);
    void LoadFromFile(const std::string& fileName);

    TSorted Sorted() const { return FSorted; }
    void SetSorted(TSorted value);
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu);
    QToolButton* BackButton() const { return FBackButton; }
    void SetBackButton(QToolButton* button);
    QToolButton* NextButton() const { return FNextButton; }
    void SetNextButton(QToolButton* button);

    // The edit field's text as bytes; writing it is not a change.
    std::string Text() const;
    void SetText(const std::string& text);
    std::string ItemText(int position) const;
    const TTimeArray& Times() const { return FTimes; }
    const TWordArray& Indexes() const { return FIndexes; }
    double CurrentTime() const { return FCurrentTime; }
    int BackTarget() const { return FBackTarget; }
    int NextTarget() const { return FNextTarget; }

    int CodePage() const { return FCodePage; }
    // Texts keep their bytes and show in the new code page.
    void SetCodePage(int codePage);

    // The edit field's context menu when no popup menu is assigned: the
    // standard one without a working Copy.
    QMenu* CreateEditContextMenu();

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TKeyPressEvent OnKeyPress;

    // Shown at most once per run, whichever combo box fails to save.
    static bool ShowSaveError;
    // The plain message box; tests replace it.
    static std::function<void(const QString& text)> ShowMessage;

    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void MenuActionTriggered();
    void MenuItemClick(QAction* sender);
    void BackClick(QObject* sender);
    void NextClick(QObject* sender);
    void StepTo(int target, const TNotifyEvent& saved, QObject* sender);
    void UpdateButtons();
    int FindBack(double time) const;
    int FindNext(double time) const;
    int TimePosition(double time) const;
    int IndexPosition(std::uint16_t index) const;
    int TextPosition(const std::string& text) const;
    int FindExact(const std::string& text) const;
    void SortBy(int key);
    void SwapItems(int a, int b);
    void SetItemBytes(int position, const std::string& text);
    void InsertItemBytes(int position, const std::string& text);
    void SelectItem(int position);
    void ShowContextMenu(const QPoint& globalPos);
    bool FilterKeyPress(QKeyEvent* event);

    TTimeArray FTimes;
    TWordArray FIndexes;
    TSorted FSorted = byTime;
    QPointer<QMenu> FPopupMenu;
    QPointer<QToolButton> FBackButton;
    QPointer<QToolButton> FNextButton;
    double FCurrentTime = 0;
    int FBackTarget = 0;
    int FNextTarget = 0;
    TNotifyEvent FSavedBackClick;
    TNotifyEvent FSavedNextClick;
    bool FInStep = false;
    bool FForwardingKey = false;
    int FCodePage = 1252;
    // The bytes last written to the edit field, kept while the text shown is theirs.
    std::string FTextBytes;
    QString FTextShown;
    // Tags of this combo box's own click handlers.
    char FBackTag = 0;
    char FNextTag = 0;
};
