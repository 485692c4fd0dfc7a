// The window of a list-view control: it keeps the items and columns, lays the
// items out for its view style and paints them itself, so that the item
// rectangles it reports are the ones on the screen. Client coordinates are
// those of the viewport; in report view the column header lies over its top,
// so the first row starts below the header, as in the system control. View
// coordinates are client coordinates plus the scroll origin.
//
// The window is made bare (a dialog's template makes one) and takes its
// behaviour from the CListCtrl attached to it: notifications, custom draw,
// tips. Without one it draws and selects but tells nobody.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QLineEdit>
#include <QStringList>
#include <vector>

#include "ListViewTypes.h"

class CDC;
class CImageList;
class CListCtrl;
class QHeaderView;
class QLabel;
class QStandardItemModel;

struct ListItemData {
    QString text;
    bool textCallback = false;
    QStringList subItems;  // columns 1 and on
    int image = 0;
    LPARAM data = 0;
    UINT state = 0;
    QPoint position;  // view coordinates, icon views
    bool placed = false;  // put by SetItemPosition, kept by the layout
    // The text's width, measured once for each text.
    mutable QString measuredText;
    mutable int measuredWidth = 0;
};

class ListViewWidget : public QAbstractScrollArea {
public:
    ListViewWidget(DWORD style, QWidget* parent);
    ~ListViewWidget() override;

    struct Geometry {
        CRect bounds, icon, label;
    };

    // The attached control (borrowed; it detaches itself).
    CListCtrl* owner = nullptr;

    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<ListItemData> items;
    std::vector<int> columnFormats;
    CImageList* normalImages = nullptr;  // borrowed
    CImageList* smallImages = nullptr;   // borrowed
    QSize iconSpacing;  // empty: the default for the normal images
    COLORREF bkColour;
    COLORREF textColour = 0;
    int selectionMark = -1;

    QHeaderView* Header() const { return header_; }
    QStandardItemModel* HeaderModel() const { return headerModel_; }
    int View() const { return static_cast<int>(style & LVS_TYPEMASK); }
    void ApplyStyle();

    // Lays the items out again (Arrange: icon views forget placed items too)
    // and repaints; while the layout is held, only once it is let go.
    void Relayout(bool arrange = false);
    void HoldLayout(bool hold);
    QSize IconSize(bool small) const;
    QSize EffectiveSpacing() const;
    int RowHeight() const;
    int HeaderHeight() const;

    QPoint Origin() const;
    QPoint ViewPosition(int item) const;
    Geometry ItemGeometry(int item) const;
    CRect SubItemRect(int item, int column) const;
    int HitTest(QPoint client, UINT* flags, int* subItem) const;
    BOOL EnsureVisible(int item, bool partialOk);

    // Text and image, asking the owner for callback values.
    QString ItemText(int item, int column);
    int ItemImage(int item);

    // Changes an item's states and reports each change (-1: every item).
    void ChangeState(int item, UINT state, UINT mask);
    int FocusedItem() const;

    // In-place label editing of the list itself.
    QLineEdit* BeginLabelEdit(int item);
    void EndLabelEdit(bool cancelled);
    QLineEdit* LabelEditor() const { return labelEditor_; }

    // The tip window (made on first use).
    QLabel* TipWindow();
    void HideTip();
    UINT_PTR shownToolId = 0;

    // The default painting of the items in `area` (client coordinates).
    void PaintItems(CDC& dc, const QRect& area);

    // The header of a notification from this list.
    NMHDR MakeHeader(UINT code) const;
    LRESULT Notify(NMHDR* header);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawItem(CDC& dc, int item, const Geometry& g, COLORREF text);
    void SelectOnly(int item);
    void MoveFocus(int item, Qt::KeyboardModifiers modifiers);
    int ColumnsPerRow() const;
    int SmallCellWidth() const;
    int RowsPerColumn() const;
    QSize ContentSize() const;
    void UpdateScrollBars();
    void PlaceHeader();

    QHeaderView* header_ = nullptr;
    QStandardItemModel* headerModel_ = nullptr;
    QPointer<QLineEdit> labelEditor_;
    int labelItem_ = -1;
    QLabel* tip_ = nullptr;
    mutable int smallCellWidth_ = -1;  // -1: measure again
    bool layoutHeld_ = false;
    bool layoutPending_ = false;
    bool arrangePending_ = false;
};

// Makes the window for a list control of a dialog template.
QWidget* CreateListViewWidget(DWORD style, QWidget* parent);
