/*
 * Hides and restores a row by renumbering pane ids, because GetPane looks panes up by the id of
 * their row and column. HideRow parks the row's panes under the row number just past the shown
 * ones, and ShowRow fetches them from there. One row can be hidden at a time; RecalcLayout then
 * turns the changed ids and row infos into sizes.
 */
#include "HideRowSplitter.h"

#include <QSplitter>
#include <algorithm>
#include <vector>

void CHideRowSplitter::HideRow(int row) {
    if (m_nHiddenRow >= 0 || row < 0 || row >= m_nRows || m_nRows < 2) return;
    int height = 0, minimum = 0;
    GetRowInfo(row, height, minimum);
    m_nHiddenSize = height;
    m_nHiddenRow = row;
    CWnd* active = GetActivePane();
    // Done while the old ids still hold; hiding the last of three rows activates row 0.
    for (int col = 0; col < m_nCols; ++col) {
        if (active && active == GetPane(row, col)) SetActivePane((row + 1) % m_nRows, col);
    }
    // Hiding row 0 of 3 gives its panes row 3 and moves rows 1 and 2 to 0 and 1. GetPane refuses
    // rows from m_nRows on, so the count drops only afterwards.
    for (int col = 0; col < m_nCols; ++col) {
        CWnd* hidden = GetPane(row, col);
        ShowPane(hidden, false);
        SetPaneId(hidden, IdFromRowCol(m_nRows, col));
        for (int below = row + 1; below < m_nRows; ++below)
            SetPaneId(GetPane(below, col), IdFromRowCol(below - 1, col));
    }
    m_rowInfo.erase(m_rowInfo.begin() + row);
    --m_nRows;
    RecalcLayout();
}

void CHideRowSplitter::ShowRow() {
    if (m_nHiddenRow < 0) return;
    const int row = m_nHiddenRow;
    // Every row keeps the height it has now; the row shown takes its old
    // height from the row above it (below it when it was the first).
    std::vector<RowInfo> info;
    for (int r = 0; r < m_nRows; ++r) {
        int height = 0, minimum = 0;
        GetRowInfo(r, height, minimum);
        info.push_back(RowInfo{height, minimum});
    }
    // m_nRows is already one lower here, hence the + 1; going bottom up keeps ids unique.
    for (int col = 0; col < m_nCols; ++col) {
        CWnd* shown = GetPaneById(IdFromRowCol(m_nRows + 1, col));
        for (int below = m_nRows - 1; below >= row; --below)
            SetPaneId(GetPane(below, col), IdFromRowCol(below + 1, col));
        SetPaneId(shown, IdFromRowCol(row, col));
        ShowPane(shown, true);
    }
    if (!info.empty()) {
        // A giver of 500 with a hidden height of 120 and a handle of 5 keeps 375.
        RowInfo& giver = info[static_cast<size_t>(row > 0 ? row - 1 : 0)];
        const int handle = GetSplitter() ? GetSplitter()->handleWidth() : 0;
        giver.idealSize = std::max(giver.minSize, giver.idealSize - m_nHiddenSize - handle);
    }
    info.insert(info.begin() + row, RowInfo{m_nHiddenSize, 0});
    m_rowInfo = info;
    ++m_nRows;
    m_nHiddenRow = -1;
    RecalcLayout();
}
