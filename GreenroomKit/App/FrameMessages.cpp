// The private messages of the main frame's panes and the file-change
// reports of other programs. Paths come as the message's own copy, so
// nothing here reads a sender's buffer.
#include <QComboBox>
#include <QSignalBlocker>

#include "AllPageView.h"
#include "FileChangeNotice.h"
#include "GalleryDialogMessages.h"
#include "GalleryMessages.h"
#include "ProjectWindowDialog.h"
#include "GreenroomKitFrame.h"

namespace {

// WPARAM is unsigned, so a negative number sent by mistake arrives as a huge one and fails this
// single upper bound. The handlers below make this test before they cast wParam to a file type.
bool IsFileType(WPARAM value) {
    return value <= static_cast<WPARAM>(FILETYPE_HAP);
}

}  // namespace

LRESULT CGreenroomKitFrame::OnProjWinEditPreview(WPARAM, LPARAM) {
    return OnEditPreview();
}

LRESULT CGreenroomKitFrame::OnProjWinLock(WPARAM, LPARAM) {
    return 0;
}

LRESULT CGreenroomKitFrame::OnGallerySelectMessage(WPARAM wParam, LPARAM, const std::string& path) {
    // An unknown type is answered with -1 and selects nothing; otherwise the sender gets the
    // result of SelectFromGallery.
    if (!IsFileType(wParam)) return -1;
    return SelectFromGallery(static_cast<GalleryFileType>(wParam), path);
}

LRESULT CGreenroomKitFrame::OnGalleryDblClk(WPARAM wParam, LPARAM, const std::string& path) {
    if (!IsFileType(wParam)) return 0;
    const auto type = static_cast<GalleryFileType>(wParam);
    // The action is the one ApplyOptions stores from the options dialog: 0 previews and edits, 1
    // opens the properties, 2 selects the file. Only a failed selection is reported as -1; an
    // unknown action is ignored and returns 0.
    switch (GetDoubleClickAction()) {
        case 0: PreviewAndEdit(type, path.c_str()); return 0;
        case 1: OnFileProperties(); return 0;
        case 2: return OnGallerySelect(type, path.c_str()) == 0 ? 0 : -1;
        default: return 0;
    }
}

LRESULT CGreenroomKitFrame::OnGalleryListEmptied(WPARAM, LPARAM) {
    // The sender learns through -1 that no default project could take the place of the emptied
    // list.
    return NewDefaultProject() ? 0 : -1;
}

LRESULT CGreenroomKitFrame::OnGalleryProperties(WPARAM, LPARAM) {
    OnFileProperties();
    return 0;
}

LRESULT CGreenroomKitFrame::OnGalleryEditFileMessage(WPARAM wParam, LPARAM, const std::string& path) {
    // The path is tested before the type, so an empty path gives -1 even with an unknown type,
    // while a real path with an unknown type gives 0.
    if (path.empty()) return -1;
    if (!IsFileType(wParam)) return 0;
    return OnGalleryEditFile(static_cast<GalleryFileType>(wParam), path.c_str());
}

LRESULT CGreenroomKitFrame::OnGalleryPageChanged(WPARAM wParam, LPARAM) {
    // An unknown type becomes view -1, which the next line drops together with a report of the
    // page already shown. Repeated reports therefore leave the combo alone.
    const int view = IsFileType(wParam) ? ViewOfFileType(static_cast<int>(wParam)) : -1;
    if (view < 0 || view == GetCurrentView()) return 0;
    SetCurrentView(view);
    // Each page keeps its own filter: the combo only shows the page's choice.
    if (QComboBox* combo = GetCategoryCombo().GetComboBox()) {
        // Without the blocker, setCurrentIndex would emit the combo's change signal as if the user
        // had picked a filter. Signals come back when the block ends.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(GetCategoryChoice(view));
    }
    return 0;
}

LRESULT CGreenroomKitFrame::OnGallerySelectionCleared(WPARAM, LPARAM) {
    // The flag is kept per view; only that of the current page is cleared.
    SetHasSelection(GetCurrentView(), FALSE);
    return 0;
}

LRESULT CGreenroomKitFrame::OnGalleryViewMode(WPARAM, LPARAM lParam) {
    // LPARAM is signed, so both bounds are needed. Modes 1 to 5 are taken for the current page; 0
    // or 6, for example, leaves its mode unchanged.
    if (lParam >= 1 && lParam <= 5) SetListMode(GetCurrentView(), static_cast<int>(lParam));
    return 0;
}

LRESULT CGreenroomKitFrame::OnGalleryCreateNew(WPARAM wParam, LPARAM) {
    if (IsFileType(wParam)) LaunchNewDefault(static_cast<int>(wParam));
    return 0;
}

LRESULT CGreenroomKitFrame::OnGalleryReserved(WPARAM, LPARAM) {
    return 0;
}

LRESULT CGreenroomKitFrame::OnSplashClose(WPARAM, LPARAM) {
    GetSplashScreen().DestroyWindow();
    // repaint draws at once, where update would wait for the event loop, so the area the splash
    // covered is redrawn before this returns.
    if (QWidget* widget = GetWidget()) widget->repaint();
    return 0;
}

LRESULT CGreenroomKitFrame::OnCopyData(WPARAM, LPARAM, const std::string& record) {
    const auto notice =
        ReadFileChangeNotice({reinterpret_cast<const uint8_t*>(record.data()), record.size()});
    AllPageView* gallery = GetGalleryView();
    if (notice && gallery) {
        // A refresh-only notice goes to RefreshItem and is not noted as an addition; any other may
        // add the file to the gallery, and its path is noted.
        if (notice->refreshOnly) {
            gallery->RefreshItem(notice->type, notice->path);
        } else {
            gallery->AddOrRefreshItem(notice->type, notice->path);
            NoteReportedAdd(notice->path);
        }
    }
    // This stands outside the gallery test, so a shown file is reopened even when there is no
    // gallery view.
    if (notice) ReopenShownFile(notice->path);
    return 0;
}
