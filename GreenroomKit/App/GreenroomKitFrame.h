// The main frame as the program runs it: the frame with its commands (in
// the order that decides which of two matching entries wins), their
// command-UI rules, the tool tips of its bars, the private messages of its
// panes and the file-change reports of other programs.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "MainFrame.h"

class GrmkitOptionDialog;
class QAction;
class QObject;

inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_GALLERY_RESERVED = 0x7410;  // nobody sends it
inline constexpr const char* kHelpFileName = "PuppetVoice.chm";
inline constexpr const char* kHelpSearchText = "culture";

class CGreenroomKitFrame : public CPVGreenroomKitMainFrame {
public:
    explicit CGreenroomKitFrame(CpuPath cpuPath = CPU_PATH_GENERIC);
    ~CGreenroomKitFrame() override;

    int OnCreate() override;

    // The help file: the program file's folder + "/PuppetVoice.chm" unless
    // set (tests).
    QString GetHelpFile() const;
    void SetHelpFile(const QString& path) { m_helpFile = path; }

    // The text of a tool's tip, or none for a tool the frame does not answer.
    std::optional<QString> GetToolTipText(UINT id) const;

    // A new default file of that type in the authoring program.
    void LaunchNewDefault(int type);

    // Commands.
    void OnCategorySelChange();
    void OnNewProject();
    void OnNewHeadDefinition();
    void OnNewHeadAnimation();
    void OnEditPreviewCommand();
    void OnEditFile();
    void OnToggleQueryPane();
    void OnFilePropertiesCommand();
    void OnToggleProjectWindow();
    void OnToggleFileContent();
    void OnRebuildDatabase();
    void OnRefreshAll();
    void OnQuery();
    void OnAbout();
    void OnHelpContents();
    void OnHelpSearch();
    void OnHelpIndex();
    void OnOptions();
    void OnArrange();
    void OnWebSite();
    void OnItemCommand(UINT id);
    void OnViewMode(UINT id);
    void OnCategoryMenu(UINT id);
    void OnSort(UINT id);
    void OnProjectWindowCommand(UINT id);
    void OnNewCurrentFile();
    void OnSelectPage(UINT id);

    // Command-UI rules.
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    void OnUpdateNeedsSelection(CCmdUI* pCmdUI);
    void OnUpdateQueryPane(CCmdUI* pCmdUI);
    void OnUpdateFileProperties(CCmdUI* pCmdUI);
    void OnUpdateProjectWindow(CCmdUI* pCmdUI);
    void OnUpdateFileContent(CCmdUI* pCmdUI);
    void OnUpdateCategoryMenu(CCmdUI* pCmdUI);
    void OnUpdateViewMode(CCmdUI* pCmdUI);
    void OnUpdatePlay(CCmdUI* pCmdUI);
    void OnUpdateStop(CCmdUI* pCmdUI);
    void OnUpdateTest(CCmdUI* pCmdUI);
    void OnUpdateHeadLock(CCmdUI* pCmdUI);
    void OnUpdateAnimationLock(CCmdUI* pCmdUI);
    void OnUpdateMute(CCmdUI* pCmdUI);
    void OnUpdateSelectPage(CCmdUI* pCmdUI);
    void OnUpdateSort(CCmdUI* pCmdUI);

    // Private messages; paths arrive as the message's own copy.
    LRESULT OnProjWinEditPreview(WPARAM, LPARAM);
    LRESULT OnProjWinLock(WPARAM, LPARAM);
    LRESULT OnGallerySelectMessage(WPARAM wParam, LPARAM, const std::string& path);
    LRESULT OnGalleryDblClk(WPARAM wParam, LPARAM, const std::string& path);
    LRESULT OnGalleryListEmptied(WPARAM, LPARAM);
    LRESULT OnGalleryProperties(WPARAM, LPARAM);
    LRESULT OnGalleryEditFileMessage(WPARAM wParam, LPARAM, const std::string& path);
    LRESULT OnGalleryPageChanged(WPARAM wParam, LPARAM);
    LRESULT OnGallerySelectionCleared(WPARAM, LPARAM);
    LRESULT OnGalleryViewMode(WPARAM, LPARAM lParam);
    LRESULT OnGalleryCreateNew(WPARAM wParam, LPARAM);
    LRESULT OnGalleryReserved(WPARAM, LPARAM);
    LRESULT OnSplashClose(WPARAM, LPARAM);
    // A FileChangeNotice record; the channel answered its sender already.
    LRESULT OnCopyData(WPARAM, LPARAM, const std::string& record);

    // A menu item of the frame by its command, in any sub-menu; none when
    // no item has it. The text is as the menu shows it.
    QAction* FindMenuItem(UINT id) const;
    QString MenuItemText(UINT id) const;

    // The two texts of the About box: product and version, the licensee
    // from the suite's machine key, the rights; then the three lines.
    static std::pair<QString, QString> AboutTexts();
    // What the options sheet's values change in the frame and its panes.
    void ApplyOptions(const GrmkitOptionDialog& dialog);

private:
    // The query pane shown with the frame's thumbnail size, auto-arrange and
    // tool-tip fields.
    void PrepareQueryPane();
    void InstallToolTips();

    QString m_helpFile;
    std::unique_ptr<QObject> m_toolTipFilter;
    std::unique_ptr<QObject> m_stateLog;

    DECLARE_MESSAGE_MAP()
};
