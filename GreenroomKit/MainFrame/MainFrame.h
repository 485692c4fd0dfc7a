// The program's main window: a frame whose client area is a two-row splitter
// (the gallery above, the query results below and hidden at first), with the
// Project Window and the File Content Window docked on its left, one above
// the other, a toolbar with the category combo at the top and menus that
// show the toolbar images of their commands.
//
// The frame owns what the bars show: the one default face model that every
// head is loaded into, the package of the file being previewed and its show
// data. It opens gallery files for preview, keeps its title and the File
// Content tree in step with them, and starts the authoring program on new or
// existing files, or on the preview written as a temporary project.
//
// The private messages (their ids: ProjectWindowDialog.h, GalleryMessages.h),
// the commands and their command-UI rules are not handled here:
// a subclass (or the application, which gets every command the frame leaves)
// maps them onto the operations and the per-view state below.
#pragma once

#include <QRect>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CpuPath.h"
#include "FrameWnd.h"
#include "GalleryFileType.h"
#include "GalleryListPage.h"
#include "GalleryTabCtrl.h"
#include "HideRowSplitter.h"
#include "HoverComboBox.h"
#include "MainToolBar.h"
#include "MessageBoxSink.h"
#include "ProgramFolder.h"
#include "ShowData.h"
#include "ShowPackage.h"
#include "SplashScreen.h"

class AllPageView;
class CFileContentBar;
class CProjectWindowBar;
class FaceModel;
class ShowQuery;
class QObject;
class QTimer;
class SessionEndWatcher;
struct ComboItemData;

// Resource ids of the frame's parts.
inline constexpr UINT IDR_MAINFRAME_RESOURCE = 101;
inline constexpr UINT IDB_SPLASH_PICTURE = 253;
inline constexpr UINT IDD_SPLASH_TEMPLATE = 254;
inline constexpr UINT IDD_PROJECT_WINDOW_TEMPLATE = 188;
inline constexpr UINT IDR_PROJECT_WINDOW_TOOLBAR = 137;
inline constexpr UINT IDR_MAIN_TOOLBAR_RESOURCE = 244;
inline constexpr UINT IDB_MAIN_TOOLBAR_HOT_IMAGES = 243;
inline constexpr UINT IDC_CATEGORY_COMBO = 1000;
inline constexpr UINT IDS_CATEGORY_ANY = 29999;      // then 30000 + category id
inline constexpr UINT ID_CATEGORY_MENU_FIRST = 40022;  // 40022 any category, 40023 + id
inline constexpr UINT IDS_UNTITLED_NAME = 59516;
inline constexpr UINT IDS_PROPERTIES_NOT_WRITTEN = 59428;
inline constexpr UINT IDS_AUTHORING_MISSING = 59430;  // %1: the folder it is looked for in
inline constexpr UINT ID_FILE_PROPERTIES = 33008;
inline constexpr UINT ID_PROJECT_STOP = 33039;
inline constexpr UINT ID_PROJECT_WINDOW_BAR = 0xE800;
inline constexpr UINT ID_FILE_CONTENT_BAR = 0xE801;
inline constexpr int kProjectWindowWidth = 380;
inline constexpr int kProjectWindowHeight = 295;
inline constexpr int kFileContentWidth = 380;
inline constexpr int kFileContentHeight = 200;
inline constexpr int kTitleNameWidth = 200;  // pixels of the shown file name

inline constexpr const char* kApplicationName = "PuppetVoice GreenroomKit";
inline constexpr const char* kAuthoringProgram = "PVStudio.exe";

// Where the frame stands and how big it is, as the profile keeps it.
struct FramePlacement {
    int showCmd = 1;  // 1 normal, 2 minimised, 3 maximised
    QRect normal;     // in the normal state: the frame's top-left, the client's size
};

class CPVGreenroomKitMainFrame : public CFrameWnd {
public:
    static constexpr const char* kRuntimeClassName = "CPVGreenroomKitMainFrame";

    // Loads the default face model from the program folder (none when that
    // fails: creation then fails).
    explicit CPVGreenroomKitMainFrame(CpuPath cpuPath = CPU_PATH_GENERIC);
    ~CPVGreenroomKitMainFrame() override;

    // PreCreateWindow, then the frame with its resources; FALSE when the
    // creation failed (no model, a bar or a pane that could not be made).
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr) override;
    // Reads the placement and the options from the profile.
    virtual BOOL PreCreateWindow();
    int OnCreate() override;
    // The splitter with its two panes; FALSE when one cannot be made.
    virtual BOOL OnCreateClient();
    // The close work (placement, list modes), then the frame closes.
    void OnClose() override;
    BOOL DestroyWindow() override;
    // The window goes: the Project Window lets the model go first.
    virtual void OnDestroy();
    // After every size change of the frame: restacks the left bars.
    virtual void OnSize(UINT nType, int cx, int cy);
    BOOL OnQueryEndSession() { return TRUE; }
    // The session ends: the close work once, then every dialog, box and
    // menu ends, and the window goes once the last of their loops has
    // returned. Asked to save its state (the session manager's commit-data
    // request), the frame only saves its settings.
    void OnEndSession(BOOL bEnding);

    // The panes and bars (none before they were made).
    AllPageView* GetGalleryView() const;
    ShowQuery* GetQueryView() const;
    CProjectWindowBar* GetProjectWindowBar() const { return m_projectWindowBar.get(); }
    CFileContentBar* GetFileContentBar() const { return m_fileContentBar.get(); }
    CHideRowSplitter& GetSplitter() { return m_splitter; }
    CMainToolBar& GetMainToolBar() { return m_mainToolBar; }
    CHoverComboBox& GetCategoryCombo() { return m_categoryCombo; }
    CSplashScreen& GetSplashScreen() { return m_splashScreen; }
    // The data of the category combo's item, or none.
    const ComboItemData* GetCategoryItemData(int index) const;

    // One missing thumbnail of the gallery; 0 without the gallery pane.
    BOOL DoGalleryIdleWork();
    BOOL IsGalleryEditingLabel() const;

    // Resizes both left bars by the factor and stacks them again.
    void ApplyBarScale(double factor);

    // Opening files and the hand-over to the authoring program. Paths are
    // the sender's copies; none of them is kept beyond the call.
    int OnGallerySelect(GalleryFileType type, const char* path);
    int PreviewAndEdit(GalleryFileType type, const char* path);
    int OnGalleryEditFile(GalleryFileType type, const char* path);
    int OnEditPreview();
    void OnFileProperties();
    // Another program reported `path` changed: when it is the file the frame
    // shows, it is opened again as a selection opens it (preview, title, File
    // Content), without a box; while the properties dialog works on the
    // package, once the dialog has gone.
    void ReopenShownFile(const std::string& path);
    // The file of a gallery's selection message, opened as OnGallerySelect
    // opens it; held while the properties dialog works on the package, and,
    // when a file-change report made the selection, while a show plays. The
    // newest held selection is opened once they are over.
    int SelectFromGallery(GalleryFileType type, const std::string& path);
    // A file-change report has just added `path` to the gallery, which
    // selects it: the selection message on its way is the report's.
    void NoteReportedAdd(const std::string& path);
    // The properties can be shown: not for the untitled default project.
    BOOL CanShowFileProperties() const { return !m_bUntitled; }
    int NewDefaultProject();
    int LoadHead();
    int LoadAnimation();
    int LoadProjectIntoPreview();
    int OpenProject(const char* path);
    void UpdateTitle(const char* name);
    // Starts program folder + "PVStudio.exe" with the arguments, each one
    // argument of its own; 1 when it started. A missing program is named in
    // a message, with the folder it is looked for in.
    int LaunchAuthoringProgram(const std::vector<std::string>& arguments, BOOL bWait = FALSE);
    // The model's playing flag, read under the model's lock; 0 without one.
    int IsModelPlaying();
    // Clears the File Content tree and fills it for the current package.
    void ShowFileContent(GalleryFileType type, BOOL bUntitled);

    FaceModel* GetDefaultModel() const { return m_pDefaultModel; }
    ShowPackage& GetPackage() { return m_package; }
    // The pictures and clips of the previewed animation, which play looks up
    // by name; they stay with a locked animation.
    const ShowPackage& GetShowPictures() const { return m_showPictures; }
    ShowData& GetShowData() { return m_showData; }
    BOOL IsUntitled() const { return m_bUntitled; }
    GalleryFileType GetCurrentFileType() const { return m_currentFileType; }
    const char* GetHeadSourcePath() const { return m_headSourcePath; }
    const char* GetAnimationSourcePath() const { return m_animationSourcePath; }

    // The view (GalleryPageIndex) that lists files of a type; -1 for a value
    // outside 0..2.
    static int ViewOfFileType(int type);
    // Per-view state, by GalleryPageIndex. An index outside 0..2 reads as
    // nothing (0) and changes nothing.
    int GetCurrentView() const { return m_currentView; }
    void SetCurrentView(int view);
    int GetListMode(int view) const;
    void SetListMode(int view, int mode);
    int GetCategoryChoice(int view) const;
    void SetCategoryChoice(int view, int index);
    BOOL HasSelection(int view) const;
    void SetHasSelection(int view, BOOL selected);

    // Options as the frame keeps them.
    double GetBarScale() const { return m_barScale; }
    void SetBarScale(double scale) { m_barScale = scale; }
    // "OptionPercent" 0, 1, 2 as 1.0, 0.8, 0.6; any other value 1.0.
    static double BarScaleOf(int option);
    BOOL GetShowFullPaths() const { return m_bShowFullPaths; }
    void SetShowFullPaths(BOOL show) { m_bShowFullPaths = show; }
    int GetDoubleClickAction() const { return m_doubleClickAction; }
    void SetDoubleClickAction(int action) { m_doubleClickAction = action; }
    int GetThumbnailSizeOption() const { return m_thumbnailSizeOption; }
    void SetThumbnailSizeOption(int option) { m_thumbnailSizeOption = option; }
    // Option 0, 1, 2 as 128, 96, 64 pixels; any other value 0.
    static int ThumbnailSizeOf(int option);
    BOOL GetAutoArrange() const { return m_bAutoArrange; }
    void SetAutoArrange(BOOL arrange) { m_bAutoArrange = arrange; }
    const TooltipFields& GetTooltips() const { return m_tooltips; }
    void SetTooltips(const TooltipFields& tooltips) { m_tooltips = tooltips; }
    BOOL IsQueryPaneShown() const { return m_bQueryPaneShown; }
    void SetQueryPaneShown(BOOL shown) { m_bQueryPaneShown = shown; }

    // The placement as the close work would save it.
    FramePlacement GetPlacement() const;

protected:
    // Once: the combo's item data goes and the settings are saved.
    void CloseWork();
    // The placement, the gallery page and the list modes into the profile.
    void SaveSettings();
    // Puts both left bars into one stack on the left, the Project Window on top.
    void StackLeftBars();

private:
    BOOL CreateLeftBars();
    void CreateMainToolBar();
    void FillCategoryCombo();
    void InstallMenuImages();
    // The path of the file the frame shows; empty for the untitled project.
    std::string ShownPath() const;
    // Opens the shown file again, as a selection does, without a box.
    void ReopenShown();
    // What the properties dialog or a show held: the newest selection, else
    // the shown file again; nothing while either still holds it.
    void OpenHeldFiles();
    // Looks again at what is held until the playing show has ended (the
    // show ends on the player's thread and tells the frame nothing).
    void WatchForShowEnd();
    // The gallery reads the file's row again.
    void RefreshGalleryItem(GalleryFileType type, const char* path);
    // The read into `package` of a head (or animation) source: a project's
    // part when the path ends in ".pvp", else the pack.
    static int ReadSourceInto(ShowPackage& package, const char* path, bool headDefinition);
    // The show pictures and clips read again from the file the animation
    // just loaded came from (a project's part, or a pack).
    void KeepShowPictures(const char* source, bool project);
    // Program folder + "PVStudio.exe", and whether it is there.
    static std::string AuthoringProgramPath();
    static bool HasAuthoringProgram();

    CSplashScreen m_splashScreen;
    std::unique_ptr<CProjectWindowBar> m_projectWindowBar;
    std::unique_ptr<CFileContentBar> m_fileContentBar;
    CHideRowSplitter m_splitter;
    BOOL m_bQueryPaneShown = FALSE;
    FaceModel* m_pDefaultModel = nullptr;
    MessageBoxSink m_messageSink;
    ShowPackage m_package;
    ShowPackage m_showPictures;
    ShowData m_showData;
    CMainToolBar m_mainToolBar;
    CHoverComboBox m_categoryCombo;
    std::vector<std::unique_ptr<ComboItemData>> m_comboItems;
    char m_headSourcePath[kMaxPath] = "";
    char m_animationSourcePath[kMaxPath] = "";
    BOOL m_bUntitled = TRUE;
    int m_thumbnailSizeOption = 0;
    int m_listModes[GalleryTabCtrl::kPageCount] = {5, 5, 5};
    int m_categoryChoices[GalleryTabCtrl::kPageCount] = {0, 0, 0};
    BOOL m_hasSelection[GalleryTabCtrl::kPageCount] = {FALSE, FALSE, FALSE};
    int m_currentView = PAGE_HDP;
    GalleryFileType m_currentFileType = FILETYPE_PVP;
    BOOL m_bAutoArrange = TRUE;
    double m_barScale = 1.0;
    BOOL m_bShowFullPaths = FALSE;
    int m_doubleClickAction = 0;
    TooltipFields m_tooltips;

    CpuPath m_cpuPath;
    struct CreatePlacement {
        int left, top, width, height;
    } m_create{};  // from the profile, for the window's creation
    int m_startPage = PAGE_HDP;  // the gallery page shown at the last close
    bool m_closeWorkDone = false;
    bool m_openingDefault = false;  // the default project is being opened
    bool m_propertiesOpen = false;  // the properties dialog works on the package
    bool m_reopenAfterProperties = false;  // a report came for the shown file meanwhile
    struct HeldSelection {
        GalleryFileType type;
        std::string path;
    };
    std::optional<HeldSelection> m_heldSelection;  // came while the dialog or a show held it
    std::vector<std::string> m_reportedAdds;  // files whose selection messages are a report's
    std::unique_ptr<QTimer> m_showEndWatch;
    std::unique_ptr<QObject> m_hooks;  // size changes of the window
    std::unique_ptr<QObject> m_framedPlacement;  // the frame on the screens once decorated
    std::unique_ptr<SessionEndWatcher> m_sessionEnd;
};
