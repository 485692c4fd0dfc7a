/*
 * Builds the main window from saved settings, keeps its bars stacked and writes the settings back
 * when it goes. LoadFrame first reads the profile into members; OnCreate then uses them to place
 * the window and to make the panes, bars, toolbar and category combo before it opens the default
 * project. Small arrays indexed by gallery page keep the state of each view. A close and a session
 * end both pass through CloseWork, which does its work once, and DestroyWindow detaches the
 * helpers before the base class takes the window down.
 */
#include "MainFrame.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <climits>
#include <map>
#include <string>

#include "AfxResources.h"
#include "AllPageView.h"
#include "ComboItemData.h"
#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "FileContentBar.h"
#include "ModalLoops.h"
#include "ProfileNames.h"
#include "ProjectWindowBar.h"
#include "ResourceLibrary.h"
#include "ScreenPlacement.h"
#include "SessionEnd.h"
#include "WinApp.h"
#include "WindowStyles.h"

namespace {

// A profile value the frame has no saved value for: the window system
// places and sizes the frame itself.
constexpr int kUseDefault = INT_MIN;

// Without an application object the default stands. The cast to int keeps negative values
// negative, which matters for kUseDefault and for a frame placed left of the main screen.
int ProfileInt(const char* section, const char* entry, int defaultValue) {
    CWinApp* app = AfxGetApp();
    return app ? static_cast<int>(app->GetProfileInt(section, entry, defaultValue)) : defaultValue;
}

int ProfileInt(const ProfileValue& value) {
    return ProfileInt(value.section, value.entry, value.defaultValue);
}

void WriteProfileInt(const char* section, const char* entry, int value) {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(section, entry, value);
}

// Hands the frame window's size changes to the frame.
class FrameHooks : public QObject {
public:
    // The hooks keep a plain pointer to the frame. The frame owns them and takes the filter off
    // the window in OnDestroy, so no event reaches a frame that is gone.
    explicit FrameHooks(CPVGreenroomKitMainFrame* frame) : frame_(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            if (auto* window = qobject_cast<QWidget*>(watched)) {
                // The numbers are those of the Win32 WM_SIZE message: 2 maximised, 1 minimised, 0
                // restored.
                const UINT type = window->isMaximized() ? 2 : window->isMinimized() ? 1 : 0;
                frame_->OnSize(type, window->width(), window->height());
            }
        }
        // The event is only watched: returning true would keep the resize from the window itself.
        return false;
    }

private:
    CPVGreenroomKitMainFrame* frame_;
};

// Gives null for a missing bar and for a bar whose widget is no dock widget, so callers need a
// single test.
QDockWidget* DockOf(CWnd* bar) {
    return bar ? qobject_cast<QDockWidget*>(bar->GetWidget()) : nullptr;
}

}  // namespace

// m_messageSink is declared ahead of m_package, so it is already constructed when the package
// receives its address.
CPVGreenroomKitMainFrame::CPVGreenroomKitMainFrame(CpuPath cpuPath)
    : m_projectWindowBar(std::make_unique<CProjectWindowBar>(cpuPath)),
      m_fileContentBar(std::make_unique<CFileContentBar>()),
      m_package(&m_messageSink),
      m_cpuPath(cpuPath) {
    char folder[kMaxPath];
    GetProgramFolder(folder, sizeof folder);
    const std::string model = std::string(folder) + "Models" + "/MaleHead.pvm";
    // A failed load is not reported here, as a constructor returns nothing. The null pointer is
    // what makes OnCreate give up later.
    m_pDefaultModel = LoadTextFaceModel(model.c_str());
    m_projectWindowBar->SetShowData(&m_showData);
    m_projectWindowBar->SetShowPackage(&m_showPictures);
    m_projectWindowBar->SetOwner(this);
}

CPVGreenroomKitMainFrame::~CPVGreenroomKitMainFrame() {
    // The call reaches this class's own DestroyWindow, since a subclass part is already gone by
    // now. It has to run while the bars and the hooks still exist.
    DestroyWindow();
    // Left to themselves, members are destroyed in reverse order of declaration, so the show data
    // and pictures would go before the bar that was given their addresses. Resetting the bar here
    // puts it first, and the model follows once the bar is gone.
    m_projectWindowBar.reset();
    delete m_pDefaultModel;
    m_pDefaultModel = nullptr;
}

BOOL CPVGreenroomKitMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd) {
    // The settings must be in the members before the base class makes the window, because OnCreate
    // takes the placement, the start page and the bar scale from them.
    if (!PreCreateWindow()) return FALSE;
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd);
}

BOOL CPVGreenroomKitMainFrame::PreCreateWindow() {
    // The order left, top, width, height must match the fields of CreatePlacement, which are
    // filled by position.
    m_create = {ProfileInt(kSectionSettings, kEntryFrameLeft, kUseDefault),
                ProfileInt(kSectionSettings, kEntryFrameTop, kUseDefault),
                ProfileInt(kSectionSettings, kEntryFrameWidth, kUseDefault),
                ProfileInt(kSectionSettings, kEntryFrameHeight, kUseDefault)};
    m_startPage = ProfileInt(kSectionSettings, kEntryGalleryPage, PAGE_HDP);
    m_barScale = BarScaleOf(ProfileInt(kOptionPercent));
    m_bShowFullPaths = ProfileInt(kOptionConfigShowpath);
    m_doubleClickAction = ProfileInt(kOptionDclkExecstudio);
    m_thumbnailSizeOption = ProfileInt(kOptionTnsize);
    m_bAutoArrange = ProfileInt(kOptionConfigAutoarrange);
    m_tooltips.category = ProfileInt(kOptionTtoCategory);
    m_tooltips.title = ProfileInt(kOptionTtoTitle);
    m_tooltips.fileSize = ProfileInt(kOptionTtoFilesize);
    m_tooltips.author = ProfileInt(kOptionTtoAuthor);
    m_tooltips.fileTime = ProfileInt(kOptionTtoFiletime);
    m_tooltips.company = ProfileInt(kOptionTtoCompany);
    // With this option off, the modes keep their initial value of 5. SaveSettings tests the same
    // option before it writes them, so modes that were not loaded do not overwrite stored ones.
    if (ProfileInt(kOptionConfigListmode)) {
        m_listModes[PAGE_HDP] = ProfileInt(kOptionHDPListMode);
        m_listModes[PAGE_HAP] = ProfileInt(kOptionHAPListMode);
        m_listModes[PAGE_PVP] = ProfileInt(kOptionPVPListMode);
    }
    return TRUE;
}

double CPVGreenroomKitMainFrame::BarScaleOf(int option) {
    switch (option) {
        case 1: return 0.8;
        case 2: return 0.6;
        default: return 1.0;
    }
}

int CPVGreenroomKitMainFrame::ThumbnailSizeOf(int option) {
    switch (option) {
        case 0: return 128;
        case 1: return 96;
        case 2: return 64;
        default: return 0;
    }
}

// A result of -1 reports that the creation failed. The panes, the model and the two left bars are
// required for success; the splash screen and the main toolbar are not.
int CPVGreenroomKitMainFrame::OnCreate() {
    QMainWindow* window = GetMainWindow();
    if (!window) return -1;
    // The placement the profile kept; what it lacks the window system picks.
    if (m_create.width > 0 && m_create.height > 0) {
        // kUseDefault is negative, so one missing dimension is enough to drop the saved pair and
        // size the window from the screen.
        window->resize(m_create.width, m_create.height);
    } else if (const QScreen* screen = window->screen()) {
        // No size kept yet: three quarters of the screen, as a window
        // system's default placement gives a new main window.
        window->resize(screen->availableGeometry().size() * 3 / 4);
    }
    // The comparison is with kUseDefault and not with zero, since negative coordinates are valid
    // on a screen left of or above the main one. This comes after the resize because the rectangle
    // is built from the window's size at this moment.
    if (m_create.left != kUseDefault && m_create.top != kUseDefault) {
        // A place or size off the screens would hide the title bar, the
        // menus or the status bar; the decorations follow once shown.
        const QRect place = PlaceOnScreens(QRect(QPoint(m_create.left, m_create.top), window->size()), QMargins(),
                                           ApplicationScreens());
        window->resize(place.size());
        window->move(place.topLeft());
    }
    m_framedPlacement = std::make_unique<FramedPlacement>(window);
    window->setObjectName(kRuntimeClassName);
    if (!OnCreateClient()) return -1;

    m_splashScreen.SetBitmapId(IDB_SPLASH_PICTURE);
    if (m_splashScreen.Create(IDD_SPLASH_TEMPLATE, this)) {
        if (QDialog* splash = m_splashScreen.GetDialogWidget()) {
            splash->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            splash->show();
            // The event loop may not come round until the creation is over, so the splash is
            // painted at once instead of waiting for a paint event.
            splash->repaint();
        }
    }
    if (!m_pDefaultModel) return -1;

    InstallMenuImages();
    if (!CreateLeftBars()) return -1;
    CreateMainToolBar();

    // Both sizes stay 0 when the resources or the template cannot be found, and FitToTemplate is
    // then given those zeros next to the default bar size.
    int templateWidth = 0, templateHeight = 0;
    if (const ResourceLibrary* resources = AfxGetResourceHandle()) {
        if (auto dialog = resources->LoadDialog(IDD_PROJECT_WINDOW_TEMPLATE)) {
            templateWidth = dialog->cx;
            templateHeight = dialog->cy;
        }
    }
    m_projectWindowBar->FitToTemplate(templateWidth, templateHeight, kProjectWindowWidth, kProjectWindowHeight);
    m_fileContentBar->SetDefaultSize(kFileContentWidth, kFileContentHeight);
    ApplyBarScale(m_barScale);

    m_hooks = std::make_unique<FrameHooks>(this);
    // Qt does not take ownership of an event filter, so m_hooks keeps it alive for as long as it
    // is installed.
    window->installEventFilter(m_hooks.get());
    m_sessionEnd = std::make_unique<SessionEndWatcher>([this] { SaveSettings(); }, [this] { OnEndSession(TRUE); });

    NewDefaultProject();
    // The page shown at the last close; the frame's current view follows the
    // gallery's page-changed message.
    if (AllPageView* gallery = GetGalleryView(); gallery && m_startPage >= 0 && m_startPage < GalleryTabCtrl::kPageCount)
        gallery->SelectPage(static_cast<GalleryPageIndex>(m_startPage));
    return 0;
}

BOOL CPVGreenroomKitMainFrame::CreateLeftBars() {
    const DWORD windowStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    const DWORD barStyle = CBRS_GRIPPER | CBRS_FLYBY | CBRS_TOOLTIPS | CBRS_SIZE_FIXED;
    CProjectWindowBar& project = *m_projectWindowBar;
    if (!project.Create("Project Window", this, kProjectWindowWidth, kProjectWindowHeight, ID_PROJECT_WINDOW_BAR,
                        windowStyle))
        return FALSE;
    // The flags are added to the style the bar already has, so nothing set by Create is lost.
    project.SetBarStyle(project.GetBarStyle() | barStyle);
    CFileContentBar& content = *m_fileContentBar;
    if (!content.Create("File Content Window", this, QSize(kFileContentWidth, kFileContentHeight), TRUE,
                        ID_FILE_CONTENT_BAR, windowStyle))
        return FALSE;
    // With only the left area allowed, the user can float a bar but cannot dock it at another
    // edge, where it would leave the stack.
    for (QDockWidget* dock : {DockOf(&project), DockOf(&content)}) {
        if (dock) dock->setAllowedAreas(Qt::LeftDockWidgetArea);
    }
    StackLeftBars();
    return TRUE;
}

void CPVGreenroomKitMainFrame::StackLeftBars() {
    QMainWindow* window = GetMainWindow();
    QDockWidget* project = DockOf(m_projectWindowBar.get());
    QDockWidget* content = DockOf(m_fileContentBar.get());
    if (!window || !project || !content) return;
    // Both docks have to be back in the left area before the split, because splitDockWidget
    // divides the space of the first one and puts the second below it. It can be called again at
    // any time to restore the stack.
    for (QDockWidget* dock : {project, content}) {
        if (dock->isFloating()) dock->setFloating(false);
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    window->splitDockWidget(project, content, Qt::Vertical);
}

void CPVGreenroomKitMainFrame::ApplyBarScale(double factor) {
    // A bar without a window is passed over, so the call does no harm before the bars are made.
    // The factor is not stored: m_barScale changes through SetBarScale alone.
    if (m_projectWindowBar->GetSafeHwnd()) m_projectWindowBar->SetZoom(factor);
    if (m_fileContentBar->GetSafeHwnd()) m_fileContentBar->SetScale(factor);
    StackLeftBars();
}

void CPVGreenroomKitMainFrame::OnSize(UINT, int, int cy) {
    QDockWidget* project = DockOf(m_projectWindowBar.get());
    QDockWidget* content = DockOf(m_fileContentBar.get());
    if (!project || !content || !project->isVisible() || !content->isVisible() || cy <= 0) return;
    // Stacked docks share their left edge, so different global x positions mean that they stand
    // side by side or that one floats. The positions must be global, as each dock's own origin is
    // 0. Restacking only on a difference leaves the heights the user chose alone during ordinary
    // resizing.
    if (project->mapToGlobal(QPoint(0, 0)).x() != content->mapToGlobal(QPoint(0, 0)).x()) StackLeftBars();
}

void CPVGreenroomKitMainFrame::InstallMenuImages() {
    QMenuBar* menuBar = GetMenuBar();
    const ResourceLibrary* resources = AfxGetResourceHandle();
    if (!menuBar || !resources) return;
    const auto layout = resources->LoadToolBar(IDR_PROJECT_WINDOW_TOOLBAR);
    if (!layout) return;
    const std::vector<QImage> images =
        CToolBar::CutStrip(resources->LoadBitmap(IDR_PROJECT_WINDOW_TOOLBAR), layout->width, layout->height);
    std::map<UINT, QIcon> icons;
    size_t image = 0;
    for (uint16_t id : layout->ids) {
        // An id of 0 is a separator and has no picture in the strip, so the image counter stands
        // still. For ids A, 0, B the images 0 and 1 go to A and B.
        if (id == 0) continue;
        // A strip shorter than the list of buttons leaves the remaining commands without an icon.
        if (image < images.size()) icons[id] = QIcon(QPixmap::fromImage(images[image]));
        ++image;
    }
    std::vector<QMenu*> menus;
    for (QAction* action : menuBar->actions()) {
        if (action->menu()) menus.push_back(action->menu());
    }
    // Walks the menus with a list of its own instead of recursion, so sub-menus of any depth are
    // reached. An action that opens a sub-menu is queued and gets no icon itself.
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                menus.push_back(action->menu());
                continue;
            }
            // The action's data holds its command id. An action without data reads as 0, which is
            // never a key here because separators were skipped.
            const auto icon = icons.find(action->data().toUInt());
            if (icon != icons.end()) action->setIcon(icon->second);
        }
    }
}

void CPVGreenroomKitMainFrame::CreateMainToolBar() {
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM |
                        CBRS_BORDER_RIGHT | CBRS_FLOAT_MULTI | CBRS_FLYBY | CBRS_TOOLTIPS;
    // A failure only leaves the frame without this toolbar or its combo; OnCreate goes on.
    if (!m_mainToolBar.CreateEx(this, TBSTYLE_FLAT, style, AFX_IDW_TOOLBAR) ||
        !m_mainToolBar.LoadToolBar(IDR_MAIN_TOOLBAR_RESOURCE))
        return;
    m_mainToolBar.SetHotImages(IDB_MAIN_TOOLBAR_HOT_IMAGES);
    // The first button becomes a separator 150 pixels wide, which makes room for the combo, and
    // the second a gap of 12 pixels after it.
    m_mainToolBar.SetButtonInfo(0, IDC_CATEGORY_COMBO, TBBS_SEPARATOR, 150);
    m_mainToolBar.SetButtonInfo(1, 0, TBBS_SEPARATOR, 12);
    QWidget* place = m_mainToolBar.GetButtonHost(0);
    if (!place) return;
    // The combo lives in the separator's place; the frame hears its choices.
    CWnd host;
    // The wrapper stands for the toolbar's widget just long enough to serve as the combo's parent.
    // It is detached before the result is tested, so that it is empty on both ways out of the
    // method.
    host.Attach(place, false);
    const BOOL made = m_categoryCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                                             QRect(0, 2, 150, 98), &host, IDC_CATEGORY_COMBO);
    host.Detach();
    if (!made) return;
    m_categoryCombo.SetParentWnd(this);
    QComboBox* combo = m_categoryCombo.GetComboBox();
    combo->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Qt emits activated only when the user chooses, so setting the index from code sends no
    // command. With the combo as context object the connection ends together with it.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this] { SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CATEGORY_COMBO, CBN_SELCHANGE), 0); });
    FillCategoryCombo();
}

void CPVGreenroomKitMainFrame::FillCategoryCombo() {
    QComboBox* combo = m_categoryCombo.GetComboBox();
    const ResourceLibrary* resources = AfxGetResourceHandle();
    if (!combo || !resources) return;
    // The category sub-menu: the third item of the fourth menu.
    QMenu* categoryMenu = nullptr;
    if (QMenuBar* menuBar = GetMenuBar()) {
        const QList<QAction*> top = menuBar->actions();
        if (top.size() > 3 && top[3]->menu()) {
            const QList<QAction*> items = top[3]->menu()->actions();
            if (items.size() > 2) categoryMenu = items[2]->menu();
        }
    }
    // The value -1 stands for any category and reads string 29999; 0 to 5 read 30000 to 30005.
    for (int value = -1; value <= 5; ++value) {
        const QString text = resources->LoadString(static_cast<UINT>(30000 + value)).value_or(QString());
        auto data = std::make_unique<ComboItemData>();
        data->text = text.toStdString();
        data->value = value;
        combo->addItem(text);
        // The index is looked up by text and not taken to be the last, so the data lands on the
        // right item even if the combo orders its items.
        const int index = combo->findText(text, Qt::MatchFixedString);
        // The item carries only the address; m_comboItems owns the object. Moving the pointer into
        // the vector, or growing the vector later, does not move the object, so the address stays
        // good.
        if (index >= 0) combo->setItemData(index, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(data.get())));
        m_comboItems.push_back(std::move(data));
        if (value >= 0 && categoryMenu) {
            // Category 0 gets command 40023 and category 5 gets 40028. The id is stored in the
            // action as well, where code that walks the menus can read it.
            const UINT id = ID_CATEGORY_MENU_FIRST + 1 + static_cast<UINT>(value);
            QAction* action = categoryMenu->addAction(text);
            action->setData(id);
            QObject::connect(action, &QAction::triggered, action, [this, id] { RunUserCommand(id); });
        }
    }
    const QString any = resources->LoadString(IDS_CATEGORY_ANY).value_or(QString());
    // If the text is not found the index is -1, which leaves the combo without a choice. Every
    // view starts from the same index.
    const int chosen = combo->findText(any, Qt::MatchFixedString);
    combo->setCurrentIndex(chosen);
    for (int& choice : m_categoryChoices) choice = chosen;
}

const ComboItemData* CPVGreenroomKitMainFrame::GetCategoryItemData(int index) const {
    QComboBox* combo = m_categoryCombo.GetComboBox();
    if (!combo || index < 0 || index >= combo->count()) return nullptr;
    // After CloseWork the items hold empty variants, which read as 0, so the result is null and
    // not an old address.
    return reinterpret_cast<const ComboItemData*>(combo->itemData(index).value<quintptr>());
}

int CPVGreenroomKitMainFrame::ViewOfFileType(int type) {
    switch (type) {
        case FILETYPE_PVP: return PAGE_PVP;
        case FILETYPE_HDP: return PAGE_HDP;
        case FILETYPE_HAP: return PAGE_HAP;
        default: return -1;
    }
}

void CPVGreenroomKitMainFrame::SetCurrentView(int view) {
    if (view >= 0 && view < GalleryTabCtrl::kPageCount) m_currentView = view;
}

int CPVGreenroomKitMainFrame::GetListMode(int view) const {
    return view >= 0 && view < GalleryTabCtrl::kPageCount ? m_listModes[view] : 0;
}

void CPVGreenroomKitMainFrame::SetListMode(int view, int mode) {
    if (view >= 0 && view < GalleryTabCtrl::kPageCount) m_listModes[view] = mode;
}

int CPVGreenroomKitMainFrame::GetCategoryChoice(int view) const {
    return view >= 0 && view < GalleryTabCtrl::kPageCount ? m_categoryChoices[view] : 0;
}

void CPVGreenroomKitMainFrame::SetCategoryChoice(int view, int index) {
    if (view >= 0 && view < GalleryTabCtrl::kPageCount) m_categoryChoices[view] = index;
}

BOOL CPVGreenroomKitMainFrame::HasSelection(int view) const {
    return view >= 0 && view < GalleryTabCtrl::kPageCount ? m_hasSelection[view] : FALSE;
}

void CPVGreenroomKitMainFrame::SetHasSelection(int view, BOOL selected) {
    // Any non-zero value is stored as TRUE, so the flags can be compared directly.
    if (view >= 0 && view < GalleryTabCtrl::kPageCount) m_hasSelection[view] = selected ? TRUE : FALSE;
}

FramePlacement CPVGreenroomKitMainFrame::GetPlacement() const {
    FramePlacement placement;
    if (QMainWindow* window = GetMainWindow()) {
        // A window can be minimised and maximised at once in Qt, and minimised wins here. The
        // rectangle is the window's present one in every state, so it is the normal place only
        // when showCmd says normal.
        placement.showCmd = window->isMinimized()   ? SW_SHOWMINIMIZED
                            : window->isMaximized() ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
        // The frame's place (what move() places) and the client's size (what
        // resize() sizes): the next start restores exactly this.
        placement.normal = QRect(window->pos(), window->size());
    }
    return placement;
}

void CPVGreenroomKitMainFrame::CloseWork() {
    if (m_closeWorkDone) return;
    // The flag is set before the work starts, so a second call, even one made during the work,
    // returns at once.
    m_closeWorkDone = true;
    if (QComboBox* combo = m_categoryCombo.GetComboBox()) {
        // The addresses are taken out of the combo before the objects they point to are freed
        // below.
        for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, QVariant());
    }
    m_comboItems.clear();
    SaveSettings();
}

void CPVGreenroomKitMainFrame::SaveSettings() {
    const FramePlacement placement = GetPlacement();
    WriteProfileInt(kSectionSettings, kEntryShowCmd, placement.showCmd);
    // A minimised or maximised frame records its state only; the last normal place and size stay
    // in the profile for the next start.
    if (placement.showCmd == SW_SHOWNORMAL) {
        WriteProfileInt(kSectionSettings, kEntryFrameWidth, placement.normal.width());
        WriteProfileInt(kSectionSettings, kEntryFrameHeight, placement.normal.height());
        WriteProfileInt(kSectionSettings, kEntryFrameLeft, placement.normal.left());
        WriteProfileInt(kSectionSettings, kEntryFrameTop, placement.normal.top());
    }
    if (AllPageView* gallery = GetGalleryView())
        WriteProfileInt(kSectionSettings, kEntryGalleryPage, gallery->GetDialog().GetTabCtrl().GetCurrentIndex());
    // The option is read from the profile again, so a change made while the program ran counts.
    if (ProfileInt(kOptionConfigListmode)) {
        WriteProfileInt(kOptionHDPListMode.section, kOptionHDPListMode.entry, m_listModes[PAGE_HDP]);
        WriteProfileInt(kOptionHAPListMode.section, kOptionHAPListMode.entry, m_listModes[PAGE_HAP]);
        WriteProfileInt(kOptionPVPListMode.section, kOptionPVPListMode.entry, m_listModes[PAGE_PVP]);
    }
}

void CPVGreenroomKitMainFrame::OnClose() {
    // The settings are read from the window, the gallery and the combo, so this must come before
    // the base class closes them.
    CloseWork();
    CFrameWnd::OnClose();
}

void CPVGreenroomKitMainFrame::OnEndSession(BOOL bEnding) {
    // A session end that is called off, or one that follows a close already under way, changes
    // nothing.
    if (!bEnding || m_closeWorkDone) return;
    CloseWork();
    // Worked out now and carried into the callback, which may run later, when the application may
    // no longer point to this frame.
    const bool mainWindow = AfxGetApp() && AfxGetApp()->m_pMainWnd == this;
    // Every dialog, box and menu on top of the frame ends first, however
    // deeply they are nested (a box a dialog's button opened, the box that
    // follows it): the window goes once the last of their loops has
    // returned, so none of them is still using it.
    QPointer<QWidget> window = GetWidget();
    ModalLoops::EndAll([this, window, mainWindow] {
        if (!window) return;  // the frame went meanwhile
        DestroyWindow();
        // Not quit(): a window that refuses to close would refuse the quit
        // and leave a program without a frame holding the instance lock.
        // Only while the loop runs: exit() ends every later loop at once.
        if (mainWindow && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    });
}

BOOL CPVGreenroomKitMainFrame::DestroyWindow() {
    // Runs only while there is a window, so a second call, such as the destructor's after a normal
    // close, skips the clean-up.
    if (GetSafeHwnd()) OnDestroy();
    return CFrameWnd::DestroyWindow();
}

void CPVGreenroomKitMainFrame::OnDestroy() {
    // From here on, size changes during the teardown no longer reach OnSize.
    if (QWidget* window = GetWidget(); window && m_hooks) window->removeEventFilter(m_hooks.get());
    // Possibly called from the watcher's own notification: it stops hearing
    // now and goes once that returns.
    if (m_sessionEnd) {
        m_sessionEnd->Stop();
        // Releasing the pointer first leaves m_sessionEnd empty, so the object is not deleted
        // twice; the event loop deletes it later.
        m_sessionEnd.release()->deleteLater();
    }
    // The bar stops using the model here, but the model itself lives until the destructor deletes
    // it.
    if (m_projectWindowBar) m_projectWindowBar->SetModel(nullptr);
    m_splashScreen.DestroyWindow();
}
