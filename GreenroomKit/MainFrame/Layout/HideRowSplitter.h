// The main frame's splitter, whose rows can be hidden: a hidden row's panes
// keep living out of sight under ids past the last row, the rows below move
// up, and ShowRow puts the row back at its old place with the height it had.
// Only rows are ever hidden.
#pragma once

#include "SplitterWnd.h"

class CHideRowSplitter : public CSplitterWnd {
public:
    void HideRow(int row);
    void ShowRow();

    int GetHiddenRow() const { return m_nHiddenRow; }
    int GetHiddenCol() const { return m_nHiddenCol; }

private:
    int m_nHiddenRow = -1;
    int m_nHiddenCol = -1;
    int m_nHiddenSize = 0;  // the hidden row's height when it was hidden
};
