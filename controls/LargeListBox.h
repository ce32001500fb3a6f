#pragma once

#include "controls/BibleComboBox.h"
#include "controls/MyListBox.h"

#include <QFrame>

#include <cstdint>
#include <string>

class QMenu;
class QScrollBar;
class QToolButton;
class TLargeStringList;

// The word browser: a window onto a large sorted list around the word in its
// edit field, without copying the list. Only the rows that fit are fetched
// (Get), and a change of the edit text costs one Find, one GetText and one
// refill. An entry equal to the typed text apart from letter case (by the
// system's lower case) becomes the current item. The list is not owned; set
// no list before freeing the one shown.
class TLargeListBox : public QFrame {
    Q_OBJECT

public:
    explicit TLargeListBox(QWidget* parent = nullptr);
    ~TLargeListBox() override;

    // The edit field's text as bytes. Writing a different text moves the
    // window and fires OnChange; writing the same text does nothing else.
    std::string Text() const;
    void SetText(const std::string& text);
    void SetList(TLargeStringList* list);
    TLargeStringList* List() const { return FList; }
    int ItemIndex() const { return FItemIndex; }
    int TopIndex() const { return FTopIndex; }
    bool DroppedDown() const { return FDroppedDown; }
    bool ItemIndexFired() const { return FItemIndexFired; }

    // Code page of the list's bytes and the edit text (the language's).
    int CodePage() const { return FCodePage; }
    void SetCodePage(int codePage);
    void SetCharSet(std::uint8_t charSet);

    // The edit field's font. Writing the whole font gives it to the rows too
    // (their height follows); SetEditFont changes the edit field's alone.
    QFont Font() const;
    void SetFont(const QFont& font);
    void SetEditFont(const QFont& font);

    QMenu* PopupMenu() const { return ComboBox->PopupMenu(); }
    void SetPopupMenu(QMenu* menu) { ComboBox->SetPopupMenu(menu); }
    QMenu* PopupMenu2() const { return ListBox->PopupMenu(); }
    void SetPopupMenu2(QMenu* menu) { ListBox->SetPopupMenu(menu); }
    int HelpContext2() const { return ListBox->HelpContext; }
    void SetHelpContext2(int context) { ListBox->HelpContext = context; }
    QToolButton* BackButton() const { return ComboBox->BackButton(); }
    void SetBackButton(QToolButton* button) { ComboBox->SetBackButton(button); }
    QToolButton* NextButton() const { return ComboBox->NextButton(); }
    void SetNextButton(QToolButton* button) { ComboBox->SetNextButton(button); }
    void SetOnDblClick(TNotifyEvent handler) { ListBox->OnDblClick = std::move(handler); }

    int VisibleRows();
    void FillRows();
    void SyncToText();
    void SetItemIndex(int index);
    void SetEditText(const std::string& text);
    void ComboChange(QObject* sender);
    void ListClick(QObject* sender);
    void ListKeyDown(QObject* sender, int& key);
    void ForwardKeyPress(QObject* sender, char& key);
    // The panel's resize notification: OnResize, then a refill.
    void Resize();

    bool AutoSelect = true;
    TNotifyEvent OnChange;
    TNotifyEvent OnChangeItemIndex;
    TNotifyEvent OnClick;
    TNotifyEvent OnResize;
    TKeyPressEvent OnKeyPress;

    TBibleComboBox* ComboBox;
    QScrollBar* ScrollBar;
    TMyListBox* ListBox;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScrollBarChange();
    void LayoutParts();
    void SelectCurrentRow();

    TLargeStringList* FList = nullptr;
    int FItemIndex = -1;
    int FTopIndex = 0;
    bool FDroppedDown = false;
    bool FItemIndexFired = false;
    int FCodePage = 1252;
};
