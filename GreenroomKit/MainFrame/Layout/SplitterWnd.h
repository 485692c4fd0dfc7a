// A static splitter: a grid of panes, each a view made by its runtime class,
// with bars between the rows (and columns) that the user drags. Panes carry
// the ids AFX_IDW_PANE_FIRST + row x 16 + column and are found by them, so a
// pane moved to another row by its id is found there. Rows keep an ideal
// size, which RecalcLayout gives them; the last row takes what is left.
#pragma once

#include <QSize>
#include <map>
#include <memory>
#include <vector>

#include "Wnd.h"

class QSplitter;
struct CRuntimeClass;

inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CSplitterWnd : public CWnd {
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A splitter of rows x columns under pParentWnd (the central widget of a
    // frame). WS_VISIBLE in dwStyle shows it.
    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID = AFX_IDW_PANE_FIRST);
    // Makes the pane of (row, col) from its runtime class (a CView) with the
    // initial size; FALSE when the class cannot be made or refuses.
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, QSize sizeInit);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    UINT IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    // The pane that carries the id of (row, col); none when no pane does.
    CWnd* GetPane(int row, int col) const;
    CWnd* GetPaneById(UINT nID) const;
    // The id a pane carries now.
    UINT GetPaneId(const CWnd* pane) const;

    void SetRowInfo(int row, int cyIdeal, int cyMin);
    // The row's current and minimum height; both 0 for a row not shown.
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    // Gives the shown rows their ideal heights; the last row takes the rest.
    virtual void RecalcLayout();

    CWnd* GetActivePane() const;
    void SetActivePane(int row, int col);

    BOOL DestroyWindow() override;
    QSplitter* GetSplitter() const;

protected:
    struct RowInfo {
        int idealSize = 0;
        int minSize = 0;
    };
    // Gives a pane another id (the pane moves to that id's place).
    void SetPaneId(CWnd* pane, UINT nID);
    void ShowPane(CWnd* pane, bool show);
    // The current height of the widget row `index` of the splitter (counted
    // over every row made, shown or not).
    int WidgetRowHeight(int index) const;
    // The splitter row in which a pane's widget lies.
    int WidgetRowOf(const CWnd* pane) const;

    int m_nRows = 0;
    int m_nCols = 0;
    int m_nMaxRows = 0;
    std::vector<RowInfo> m_rowInfo;  // by current row
    CWnd* m_pActivePane = nullptr;

private:
    std::vector<std::unique_ptr<CWnd>> m_panes;
    std::map<const CWnd*, UINT> m_paneIds;
    std::vector<QWidget*> m_rowWidgets;  // the splitter's row widgets, top down
};
