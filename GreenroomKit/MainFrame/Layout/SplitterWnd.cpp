/*
 * Runs a grid of panes on a vertical QSplitter holding one widget per row: the pane itself for a
 * single column, a nested horizontal splitter for several. CreateStatic lays out the rows, after
 * which CreateView fills the cells, and the id map ties grid positions to panes. Ids can be
 * reassigned while m_rowWidgets keeps its creation order, so a grid row may differ from its
 * widget's index, and WidgetRowOf translates. Wanted heights are kept by grid row in m_rowInfo
 * until RecalcLayout hands them to Qt.
 */
#include "SplitterWnd.h"

#include <QMainWindow>
#include <QSplitter>
#include <algorithm>
#include <numeric>

#include "FrameWnd.h"
#include "View.h"
#include "WindowStyles.h"

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() {
    DestroyWindow();
}

QSplitter* CSplitterWnd::GetSplitter() const {
    return qobject_cast<QSplitter*>(GetWidget());
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    // Refuses a second creation as well as a grid outside 1 to 16 rows or columns.
    if (!parent || GetSafeHwnd() || nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16) return FALSE;
    auto* splitter = new QSplitter(Qt::Vertical, parent);
    splitter->setChildrenCollapsible(false);
    Attach(splitter, true);
    m_pParent = pParentWnd;
    m_nID = nID;
    m_nRows = m_nMaxRows = nRows;
    m_nCols = nCols;
    m_rowInfo.assign(static_cast<size_t>(nRows), RowInfo{});
    for (int row = 0; row < nRows; ++row) {
        QWidget* rowWidget = nullptr;
        if (nCols > 1) {
            auto* columns = new QSplitter(Qt::Horizontal, splitter);
            columns->setChildrenCollapsible(false);
            rowWidget = columns;
        } else {
            rowWidget = new QWidget(splitter);  // stands in until the pane is made
        }
        splitter->addWidget(rowWidget);
        m_rowWidgets.push_back(rowWidget);
    }
    // The main window takes ownership of its central widget.
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd); frame && frame->GetMainWindow())
        frame->GetMainWindow()->setCentralWidget(splitter);
    splitter->setVisible(dwStyle & WS_VISIBLE);
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, QSize sizeInit) {
    QSplitter* splitter = GetSplitter();
    if (!splitter || !pViewClass || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return FALSE;
    // An occupied cell is refused, so no two panes are created under one id.
    if (GetPane(row, col)) return FALSE;
    std::unique_ptr<CWnd> object = pViewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(object.get());
    // A class that is not a CView ends here, and the unique_ptr frees the object.
    if (!view) return FALSE;
    const UINT id = IdFromRowCol(row, col);
    QWidget* rowWidget = m_rowWidgets[static_cast<size_t>(row)];
    // Made inside its row's stand-in, which it then replaces.
    QWidget* parent = rowWidget;
    if (!view->Create(parent, QRect(QPoint(0, 0), sizeInit), id)) return FALSE;
    view->SetParentWnd(this);
    QWidget* widget = view->GetWidget();
    if (m_nCols > 1) {
        static_cast<QSplitter*>(rowWidget)->insertWidget(col, widget);
    } else {
        splitter->replaceWidget(row, widget);
        delete rowWidget;
        m_rowWidgets[static_cast<size_t>(row)] = widget;
    }
    // The row takes the tallest initial height among its panes: 100 followed by 150 leaves 150.
    if (m_rowInfo[static_cast<size_t>(row)].idealSize < sizeInit.height())
        m_rowInfo[static_cast<size_t>(row)].idealSize = sizeInit.height();
    // The map holds a plain pointer; m_panes owns the object.
    m_paneIds[view] = id;
    m_panes.push_back(std::move(object));
    if (!m_pActivePane) m_pActivePane = view;
    return TRUE;
}

// Knows no row limit, so it also finds panes whose ids lie past the last row, which GetPane does
// not. Ids have to be unique for the answer to be definite.
CWnd* CSplitterWnd::GetPaneById(UINT nID) const {
    for (const auto& [pane, id] : m_paneIds) {
        if (id == nID) return const_cast<CWnd*>(pane);
    }
    return nullptr;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
    return GetPaneById(IdFromRowCol(row, col));
}

UINT CSplitterWnd::GetPaneId(const CWnd* pane) const {
    const auto found = m_paneIds.find(pane);
    return found == m_paneIds.end() ? 0 : found->second;
}

void CSplitterWnd::SetPaneId(CWnd* pane, UINT nID) {
    if (pane) m_paneIds[pane] = nID;
}

void CSplitterWnd::ShowPane(CWnd* pane, bool show) {
    QWidget* widget = pane ? pane->GetWidget() : nullptr;
    if (!widget) return;
    // A single column's pane is the splitter row itself.
    QWidget* row = m_nCols > 1 ? widget->parentWidget() : widget;
    // With several columns the row is a nested splitter shared by its panes, so switching one pane
    // also shows or hides the entire row.
    if (m_nCols > 1) widget->setVisible(show);
    if (show) {
        row->setAttribute(Qt::WA_ShowWithoutActivating);
        row->show();
    } else {
        row->hide();
    }
}

int CSplitterWnd::WidgetRowOf(const CWnd* pane) const {
    QWidget* widget = pane ? pane->GetWidget() : nullptr;
    if (!widget) return -1;
    QWidget* row = m_nCols > 1 ? widget->parentWidget() : widget;
    // The index found is the widget's place in the splitter, which renumbering ids does not
    // change.
    const auto found = std::find(m_rowWidgets.begin(), m_rowWidgets.end(), row);
    return found == m_rowWidgets.end() ? -1 : static_cast<int>(found - m_rowWidgets.begin());
}

int CSplitterWnd::WidgetRowHeight(int index) const {
    QSplitter* splitter = GetSplitter();
    if (!splitter || index < 0 || index >= static_cast<int>(m_rowWidgets.size())) return 0;
    const QWidget* row = m_rowWidgets[static_cast<size_t>(index)];
    // isHidden is true only for an explicit hide, so a row in a window not yet shown still reports
    // its height.
    return row->isHidden() ? 0 : row->height();
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= m_nRows) return;
    m_rowInfo[static_cast<size_t>(row)] = RowInfo{std::max(cyIdeal, 0), std::max(cyMin, 0)};
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nRows) return;
    cyMin = m_rowInfo[static_cast<size_t>(row)].minSize;
    // The pane in column 0 stands for its row.
    CWnd* pane = GetPane(row, 0);
    const int index = WidgetRowOf(pane);
    QSplitter* splitter = GetSplitter();
    // Before the splitter was laid out a row is as high as it is meant to be.
    if (!splitter || !splitter->isVisible() || index < 0) cyCur = m_rowInfo[static_cast<size_t>(row)].idealSize;
    else cyCur = WidgetRowHeight(index);
}

void CSplitterWnd::RecalcLayout() {
    QSplitter* splitter = GetSplitter();
    if (!splitter) return;
    // Handles beside hidden rows are hidden before the sizes are shared out.
    splitter->refresh();
    // The rows shown, top down, as indexes of the splitter's widgets.
    std::vector<int> shown;
    for (int row = 0; row < m_nRows; ++row) shown.push_back(WidgetRowOf(GetPane(row, 0)));
    // Widgets of rows that are not shown keep the size 0, since setSizes wants an entry for each
    // widget.
    QList<int> sizes(static_cast<qsizetype>(m_rowWidgets.size()), 0);
    const int handles = splitter->handleWidth() * std::max(0, static_cast<int>(shown.size()) - 1);
    int left = std::max(0, splitter->height() - handles);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] < 0) continue;
        const RowInfo& info = m_rowInfo[i];
        // The last row takes whatever is left. With a height of 600, a handle of 5 and two rows,
        // 595 is shared: a first row meant to be 200 gets 200 and the last 395.
        int size = i + 1 == shown.size() ? left : std::min(std::max(info.idealSize, info.minSize), left);
        // Until the splitter is visible its height says little, so the last row asks for its own
        // wanted height.
        if (!splitter->isVisible() && i + 1 == shown.size()) size = std::max(info.idealSize, info.minSize);
        sizes[shown[i]] = size;
        left -= size;
    }
    splitter->setSizes(sizes);
}

CWnd* CSplitterWnd::GetActivePane() const {
    return m_pActivePane;
}

void CSplitterWnd::SetActivePane(int row, int col) {
    CWnd* pane = GetPane(row, col);
    if (!pane) return;
    // The pane is recorded even while invisible; only the keyboard focus depends on visibility.
    m_pActivePane = pane;
    if (QWidget* widget = pane->GetWidget(); widget && widget->isVisible()) widget->setFocus();
}

BOOL CSplitterWnd::DestroyWindow() {
    // The pointers to the panes are dropped before the panes themselves, so none outlives its
    // object, and the base class's turn comes last.
    m_pActivePane = nullptr;
    m_paneIds.clear();
    m_panes.clear();  // the views destroy their windows
    m_rowWidgets.clear();
    return CWnd::DestroyWindow();
}
