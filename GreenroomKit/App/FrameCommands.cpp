// The main frame's commands and command-UI rules. The class library
// dispatches a command to the first entry that matches it, so the ranges
// stand in the order that decides between them.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include "AllPageView.h"
#include "CmdUI.h"
#include "FileContentBar.h"
#include "GalleryDialogMessages.h"
#include "GalleryMessages.h"
#include "GreenroomKitFrame.h"
#include "HoverComboBox.h"
#include "ProjectWindowBar.h"
#include "ResourceIds.h"
#include "ShowQuery.h"

// A single id listed above a range that also covers it keeps its own handler; moving the range up
// would take the command away from it. Both project-window lock messages share one handler. The
// handlers below fetch the gallery, the query pane and the bars anew on each call and check them
// for null, so a command that arrives without its target does nothing.
BEGIN_MESSAGE_MAP(CGreenroomKitFrame, CPVGreenroomKitMainFrame)
    ON_CBN_SELCHANGE(IDC_CATEGORY_COMBO, OnCategorySelChange)
    ON_COMMAND(ID_NEW_PVP, OnNewProject)
    ON_COMMAND(ID_NEW_HDP, OnNewHeadDefinition)
    ON_COMMAND(ID_NEW_HAP, OnNewHeadAnimation)
    ON_COMMAND(ID_EDIT_PREVIEW, OnEditPreviewCommand)
    ON_COMMAND(ID_ITEM_EDIT, OnEditFile)
    ON_COMMAND(ID_QUERY_PANE, OnToggleQueryPane)
    ON_COMMAND(ID_ITEM_PROPERTIES, OnFilePropertiesCommand)
    ON_COMMAND(ID_VIEW_PROJECT_WINDOW, OnToggleProjectWindow)
    ON_COMMAND(ID_VIEW_FILE_CONTENT, OnToggleFileContent)
    ON_COMMAND(ID_REBUILD_DATABASE, OnRebuildDatabase)
    ON_COMMAND(ID_REFRESH_ALL, OnRefreshAll)
    ON_COMMAND(ID_QUERY, OnQuery)
    ON_COMMAND(ID_APP_ABOUT, OnAbout)
    ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
    ON_COMMAND(ID_HELP_SEARCH, OnHelpSearch)
    ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
    ON_COMMAND(ID_OPTIONS, OnOptions)
    ON_COMMAND(ID_VIEW_ARRANGE, OnArrange)
    ON_COMMAND(ID_WEB_SITE, OnWebSite)
    ON_COMMAND_RANGE(ID_ITEM_ADD, ID_ITEM_RENAME, OnItemCommand)
    ON_COMMAND_RANGE(ID_VIEW_MODE_FIRST, ID_VIEW_MODE_LAST, OnViewMode)
    ON_COMMAND_RANGE(ID_CATEGORY_FIRST, ID_CATEGORY_LAST, OnCategoryMenu)
    ON_COMMAND_RANGE(ID_SORT_FIRST, ID_SORT_LAST, OnSort)
    ON_COMMAND_RANGE(ID_PLAY, ID_MUTE, OnProjectWindowCommand)
    ON_COMMAND(ID_NEW_CURRENT_FILE, OnNewCurrentFile)
    ON_COMMAND_RANGE(ID_SELECT_PAGE_FIRST, ID_SELECT_PAGE_LAST, OnSelectPage)

    ON_UPDATE_COMMAND_UI(ID_EDIT_PREVIEW, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_ITEM_EDIT, OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_QUERY_PANE, OnUpdateQueryPane)
    ON_UPDATE_COMMAND_UI(ID_ITEM_PROPERTIES, OnUpdateFileProperties)
    ON_UPDATE_COMMAND_UI(ID_VIEW_PROJECT_WINDOW, OnUpdateProjectWindow)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FILE_CONTENT, OnUpdateFileContent)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ITEM_DELETE, ID_ITEM_RENAME, OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CATEGORY_FIRST, ID_CATEGORY_LAST, OnUpdateCategoryMenu)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_MODE_FIRST, ID_VIEW_MODE_LAST, OnUpdateViewMode)
    ON_UPDATE_COMMAND_UI(ID_PLAY, OnUpdatePlay)
    ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateStop)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SPEECH_TEST, ID_HEAD_MOTION_TEST, OnUpdateTest)
    ON_UPDATE_COMMAND_UI(ID_HEAD_LOCK, OnUpdateHeadLock)
    ON_UPDATE_COMMAND_UI(ID_ANIMATION_LOCK, OnUpdateAnimationLock)
    ON_UPDATE_COMMAND_UI(ID_MUTE, OnUpdateMute)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SELECT_PAGE_FIRST, ID_SELECT_PAGE_LAST, OnUpdateSelectPage)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SORT_FIRST, ID_SORT_LAST, OnUpdateSort)

    ON_MESSAGE(WM_PROJWIN_EDIT_PREVIEW, OnProjWinEditPreview)
    ON_MESSAGE(WM_PROJWIN_HEAD_LOCK, OnProjWinLock)
    ON_MESSAGE(WM_PROJWIN_ANIMATION_LOCK, OnProjWinLock)
    ON_MESSAGE(WM_GALLERY_SELECT, OnGallerySelectMessage)
    ON_MESSAGE(WM_GALLERY_DBLCLK, OnGalleryDblClk)
    ON_MESSAGE(WM_GALLERY_LIST_EMPTIED, OnGalleryListEmptied)
    ON_MESSAGE(WM_GALLERY_PROPERTIES, OnGalleryProperties)
    ON_MESSAGE(WM_GALLERY_EDIT_FILE, OnGalleryEditFileMessage)
    ON_MESSAGE(WM_GALLERY_PAGE_CHANGED, OnGalleryPageChanged)
    ON_MESSAGE(WM_GALLERY_SELECTION_CLEARED, OnGallerySelectionCleared)
    ON_MESSAGE(WM_GALLERY_VIEW_MODE, OnGalleryViewMode)
    ON_MESSAGE(WM_GALLERY_CREATE_NEW, OnGalleryCreateNew)
    ON_MESSAGE(WM_GALLERY_RESERVED, OnGalleryReserved)
    ON_MESSAGE(WM_SPLASH_CLOSE, OnSplashClose)
    ON_MESSAGE(WM_COPYDATA, OnCopyData)
END_MESSAGE_MAP()

namespace {

// Shows or hides a docked bar and lays the frame out again.
void ToggleBar(CControlBar* bar) {
    QWidget* widget = bar ? bar->GetWidget() : nullptr;
    if (!widget) return;
    widget->setVisible(!widget->isVisible());
}

// False for a missing bar or a bar without a widget. Qt also reports a widget as not visible while
// one of its parents is hidden, so this tells what is on screen rather than what was last asked
// for.
bool BarVisible(CControlBar* bar) {
    return bar && bar->GetWidget() && bar->GetWidget()->isVisible();
}

// The file type a view lists (views outside 0..2 read as the first).
GalleryFileType TypeOfView(int view) {
    return GalleryTabCtrl::TypeOfPage(static_cast<GalleryPageIndex>(view >= 0 && view <= 2 ? view : 0));
}

// The first item that begins with `text`, case-insensitively; -1 for none.
int FindComboPrefix(QComboBox* combo, const QString& text) {
    // A missing combo gives the same -1 as no match, so a caller that gets an index of 0 or more
    // knows that the combo exists. An empty text counts as a prefix and matches the first item
    // that has text.
    if (!combo) return -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

// Searches depth first, in menu order. An action that opens a sub-menu is only descended into, and
// its own id is not compared. Separators are skipped because an action without data reads as 0 and
// would otherwise answer a search for id 0.
QAction* FindMenuAction(QMenu* menu, UINT id) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindMenuAction(sub, id)) return found;
        } else if (!action->isSeparator() && action->data().toUInt() == id) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

// Looks through the menus of the bar from left to right and returns the first match. An action
// placed directly on the bar without a menu is not considered. Null means no menu bar or no such
// item.
QAction* CGreenroomKitFrame::FindMenuItem(UINT id) const {
    QMenuBar* bar = GetMenuBar();
    if (!bar) return nullptr;
    for (QAction* top : bar->actions()) {
        if (QMenu* menu = top->menu()) {
            if (QAction* action = FindMenuAction(menu, id)) return action;
        }
    }
    return nullptr;
}

QString CGreenroomKitFrame::MenuItemText(UINT id) const {
    QAction* action = FindMenuItem(id);
    return action ? action->text() : QString();
}


// An index below 0 stands for both a missing combo and a combo with nothing selected, and leaves
// the stored choice alone. The choice is remembered per view as a combo index, while the gallery
// filters by the data behind that index.
void CGreenroomKitFrame::OnCategorySelChange() {
    QComboBox* combo = GetCategoryCombo().GetComboBox();
    const int index = combo ? combo->currentIndex() : -1;
    if (index < 0) return;
    SetCategoryChoice(GetCurrentView(), index);
    if (AllPageView* gallery = GetGalleryView()) gallery->FilterByCategory(GetCategoryItemData(index));
}

// Takes a GalleryFileType value; other types start nothing. OnNewCurrentFile comes through here,
// so the new-file command passes the same arguments to the authoring program as the three separate
// commands.
void CGreenroomKitFrame::LaunchNewDefault(int type) {
    switch (type) {
        case FILETYPE_PVP: OnNewProject(); break;
        case FILETYPE_HDP: OnNewHeadDefinition(); break;
        case FILETYPE_HAP: OnNewHeadAnimation(); break;
        default: break;
    }
}

void CGreenroomKitFrame::OnNewProject() {
    LaunchAuthoringProgram({"-pvp", "-default"});
}

void CGreenroomKitFrame::OnNewHeadDefinition() {
    LaunchAuthoringProgram({"-hdp", "-default"});
}

void CGreenroomKitFrame::OnNewHeadAnimation() {
    LaunchAuthoringProgram({"-hap", "-default"});
}

void CGreenroomKitFrame::OnEditPreviewCommand() {
    OnEditPreview();
}

// Edits the selected file of the type the current view lists. When the gallery reports no selected
// path, nothing is opened. The character pointer handed on belongs to the local string and is
// valid only during the call.
void CGreenroomKitFrame::OnEditFile() {
    AllPageView* gallery = GetGalleryView();
    if (!gallery) return;
    const GalleryFileType type = TypeOfView(GetCurrentView());
    std::string path;
    if (gallery->GetSelectedPath(type, &path)) OnGalleryEditFile(type, path.c_str());
}

// Hands the frame's current display options to the query view. The size option is first turned
// into a length by ThumbnailSizeOf and used for both width and height, so the thumbnails are
// square.
void CGreenroomKitFrame::PrepareQueryPane() {
    ShowQuery* query = GetQueryView();
    if (!query) return;
    const int size = ThumbnailSizeOf(GetThumbnailSizeOption());
    query->SetThumbnailSize(size, size);
    query->SetAutoArrange(GetAutoArrange());
    query->SetTooltipFields(&GetTooltips());
}

// The flag still holds the old state while the branch runs and is flipped last; flipping it first
// would swap hiding and showing. The options are handed over on each showing, so a change made
// while the pane was hidden reaches it when it opens again.
void CGreenroomKitFrame::OnToggleQueryPane() {
    if (IsQueryPaneShown()) {
        GetSplitter().HideRow(1);
    } else {
        GetSplitter().ShowRow();
        PrepareQueryPane();
    }
    SetQueryPaneShown(!IsQueryPaneShown());
}

void CGreenroomKitFrame::OnFilePropertiesCommand() {
    OnFileProperties();
}

void CGreenroomKitFrame::OnToggleProjectWindow() {
    ToggleBar(GetProjectWindowBar());
}

void CGreenroomKitFrame::OnToggleFileContent() {
    ToggleBar(GetFileContentBar());
}

void CGreenroomKitFrame::OnRebuildDatabase() {
    AllPageView* gallery = GetGalleryView();
    if (!gallery) return;
    // The rebuild stands first in the condition, so it runs whether or not the query pane is open.
    // The results are cleared only after a rebuild that reports success and only while the pane is
    // shown; otherwise they stay.
    if (gallery->RebuildDatabase() && IsQueryPaneShown() && GetQueryView()) GetQueryView()->ClearResults();
}

void CGreenroomKitFrame::OnRefreshAll() {
    if (AllPageView* gallery = GetGalleryView()) gallery->RefreshAllPages();
}

void CGreenroomKitFrame::OnArrange() {
    if (AllPageView* gallery = GetGalleryView()) gallery->ArrangeIcons(TypeOfView(GetCurrentView()));
}

// One handler serves the whole id range; the id goes on unchanged and the gallery tells the
// commands apart.
void CGreenroomKitFrame::OnItemCommand(UINT id) {
    if (AllPageView* gallery = GetGalleryView()) gallery->ExecuteItemCommand(id);
}

void CGreenroomKitFrame::OnViewMode(UINT id) {
    // The mode is stored per view as the id's distance from 33000, so id 33002 would be stored as
    // 2. OnUpdateViewMode subtracts the same number, and the two must change together. The gallery
    // gets the full id instead.
    SetListMode(GetCurrentView(), static_cast<int>(id - 33000));
    if (AllPageView* gallery = GetGalleryView()) gallery->SetViewMode(id);
}

void CGreenroomKitFrame::OnCategoryMenu(UINT id) {
    // The item's text in the category sub-menu picks the combo item that
    // begins with it.
    const QString text = MenuItemText(id);
    QComboBox* combo = GetCategoryCombo().GetComboBox();
    const int index = FindComboPrefix(combo, text);
    // Without a matching combo item the command ends here, before the stored choice, the combo or
    // the filter has changed.
    if (index < 0) return;
    SetCategoryChoice(GetCurrentView(), index);
    {
        // Selecting by program is no choice of the user's.
        const QSignalBlocker quiet(combo);
        // The combo cannot be null here, since a null one would have given -1 above. The inner
        // block ends the silence right after the selection, so later changes by the user are
        // reported again.
        combo->setCurrentIndex(index);
    }
    // With the combo's signals blocked, its change does not start the filter, so it is applied
    // here, as OnCategorySelChange does.
    if (AllPageView* gallery = GetGalleryView()) gallery->FilterByCategory(GetCategoryItemData(index));
}

void CGreenroomKitFrame::OnSort(UINT id) {
    if (AllPageView* gallery = GetGalleryView()) gallery->SortBy(id);
}

// Receives every id from ID_PLAY to ID_MUTE that no earlier entry took; an id in that range
// without a case is ignored.
void CGreenroomKitFrame::OnProjectWindowCommand(UINT id) {
    CProjectWindowBar* bar = GetProjectWindowBar();
    if (!bar) return;
    switch (id) {
        case ID_PLAY: bar->Play(); break;
        case ID_STOP: bar->Stop(); break;
        case ID_SPEECH_TEST: bar->SpeechTest(); break;
        case ID_BLINK_TEST: bar->BlinkTest(); break;
        case ID_HEAD_MOTION_TEST: bar->HeadMotionTest(); break;
        case ID_HEAD_LOCK: bar->ToggleHeadLock(); break;
        case ID_ANIMATION_LOCK: bar->ToggleAnimationLock(); break;
        case ID_MUTE: bar->ToggleMute(); break;
        default: break;
    }
}

// Starts the authoring program first and then passes the command to the gallery page as well. A
// view outside 0..2 counts as the first one here, whereas ToolTipStringId gives no tip for it.
void CGreenroomKitFrame::OnNewCurrentFile() {
    LaunchNewDefault(TypeOfView(GetCurrentView()));
    if (AllPageView* gallery = GetGalleryView()) gallery->ExecutePageCommand(ID_NEW_CURRENT_FILE);
}

// The page is the id's offset in the range, so the ids must follow the order of GalleryPageIndex:
// the first id selects page 0, the next page 1. OnUpdateSelectPage relies on the same order.
void CGreenroomKitFrame::OnSelectPage(UINT id) {
    if (AllPageView* gallery = GetGalleryView()) gallery->SelectPage(static_cast<GalleryPageIndex>(id - ID_SELECT_PAGE_FIRST));
}

void CGreenroomKitFrame::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

// Follows the selection of the current view only, so changing the view can enable or disable these
// commands.
void CGreenroomKitFrame::OnUpdateNeedsSelection(CCmdUI* pCmdUI) {
    pCmdUI->Enable(HasSelection(GetCurrentView()));
}

void CGreenroomKitFrame::OnUpdateQueryPane(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(IsQueryPaneShown() ? 1 : 0);
}

void CGreenroomKitFrame::OnUpdateFileProperties(CCmdUI* pCmdUI) {
    pCmdUI->Enable(CanShowFileProperties());
}

// The check mark is read from the widget itself, so it stays right however the bar was shown or
// hidden. The query pane's mark comes from a stored flag instead.
void CGreenroomKitFrame::OnUpdateProjectWindow(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(BarVisible(GetProjectWindowBar()) ? 1 : 0);
}

void CGreenroomKitFrame::OnUpdateFileContent(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(BarVisible(GetFileContentBar()) ? 1 : 0);
}

void CGreenroomKitFrame::OnUpdateCategoryMenu(CCmdUI* pCmdUI) {
    QComboBox* combo = GetCategoryCombo().GetComboBox();
    const QString chosen = combo ? combo->itemText(GetCategoryChoice(GetCurrentView())) : QString();
    // The mark needs the whole text to be equal, while OnCategoryMenu accepts a prefix. The empty
    // test matters because a missing menu item also gives an empty text, which would otherwise
    // equal the empty text of a missing combo or an invalid index.
    pCmdUI->SetRadio(!chosen.isEmpty() && MenuItemText(pCmdUI->m_nID) == chosen);
}

void CGreenroomKitFrame::OnUpdateViewMode(CCmdUI* pCmdUI) {
    pCmdUI->SetRadio(GetListMode(GetCurrentView()) == static_cast<int>(pCmdUI->m_nID - 33000));
}

// The bar decides on the state when it exists; without it the command is disabled, as are stop and
// the tests.
void CGreenroomKitFrame::OnUpdatePlay(CCmdUI* pCmdUI) {
    if (CProjectWindowBar* bar = GetProjectWindowBar()) bar->OnUpdatePlay(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CGreenroomKitFrame::OnUpdateStop(CCmdUI* pCmdUI) {
    if (CProjectWindowBar* bar = GetProjectWindowBar()) bar->OnUpdateStop(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

void CGreenroomKitFrame::OnUpdateTest(CCmdUI* pCmdUI) {
    if (CProjectWindowBar* bar = GetProjectWindowBar()) bar->OnUpdateTest(pCmdUI);
    else pCmdUI->Enable(FALSE);
}

// A missing bar shows as unchecked. Unlike the play and test rules, this one and the next two set
// only the mark and do not disable the command.
void CGreenroomKitFrame::OnUpdateHeadLock(CCmdUI* pCmdUI) {
    CProjectWindowBar* bar = GetProjectWindowBar();
    pCmdUI->SetCheck(bar && bar->IsHeadLocked() ? 1 : 0);
}

void CGreenroomKitFrame::OnUpdateAnimationLock(CCmdUI* pCmdUI) {
    CProjectWindowBar* bar = GetProjectWindowBar();
    pCmdUI->SetCheck(bar && bar->IsAnimationLocked() ? 1 : 0);
}

void CGreenroomKitFrame::OnUpdateMute(CCmdUI* pCmdUI) {
    CProjectWindowBar* bar = GetProjectWindowBar();
    pCmdUI->SetCheck(bar && bar->IsMuted() ? 1 : 0);
}

void CGreenroomKitFrame::OnUpdateSelectPage(CCmdUI* pCmdUI) {
    pCmdUI->SetRadio(GetCurrentView() == static_cast<int>(pCmdUI->m_nID - ID_SELECT_PAGE_FIRST));
}

// The gallery sets the state of each sort command, since it also carries out the sorting; without
// a gallery the command is disabled.
void CGreenroomKitFrame::OnUpdateSort(CCmdUI* pCmdUI) {
    if (AllPageView* gallery = GetGalleryView()) gallery->UpdateSortCommand(pCmdUI);
    else pCmdUI->Enable(FALSE);
}
