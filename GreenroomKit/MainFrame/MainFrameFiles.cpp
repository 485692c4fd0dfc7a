// Opening gallery files for preview and handing files to the authoring
// program: the frame's part that works on its package, show data and model.
#include <strings.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "AfxResources.h"
#include "FaceModel.h"
#include "FaceModelFiles.h"
#include "FileContentBar.h"
#include "FilePropertiesDialog.h"
#include "LaunchProcess.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PathCompact.h"
#include "ProjectWindowBar.h"
#include "ShowOfPackage.h"
#include "TempProject.h"
#include "TextureImage.h"
#include "WinApp.h"

namespace {

std::string ElementPath(const ShowPackage& package, int32_t slot) {
    char path[kMaxPath] = "";
    package.GetElementPath(path, sizeof path, slot, 0);
    path[kMaxPath - 1] = '\0';
    return path;
}

std::string DefaultFolder() {
    char folder[kMaxPath];
    GetProgramFolder(folder, sizeof folder);
    return std::string(folder) + "Default";
}

// The switch that names a file type for the authoring program.
const char* TypeSwitch(int type) {
    switch (type) {
        case FILETYPE_PVP: return "-pvp";
        case FILETYPE_HDP: return "-hdp";
        case FILETYPE_HAP: return "-hap";
        default: return nullptr;
    }
}

bool HasPath(const char* path) {
    return path && path[0];
}

// How often a held file looks whether the show that holds it has ended.
constexpr int kShowEndPollMs = 100;

}  // namespace

int CPVGreenroomKitMainFrame::IsModelPlaying() {
    if (!m_pDefaultModel) return 0;
    ModelLock lock(*m_pDefaultModel);
    return m_pDefaultModel->IsAnimating() ? 1 : 0;
}

void CPVGreenroomKitMainFrame::ShowFileContent(GalleryFileType type, BOOL bUntitled) {
    m_fileContentBar->ShowFileInfo(nullptr, type, m_bShowFullPaths, bUntitled);
    m_fileContentBar->ShowFileInfo(&m_package, type, m_bShowFullPaths, bUntitled);
}

int CPVGreenroomKitMainFrame::OnGallerySelect(GalleryFileType type, const char* path) {
    if (IsModelPlaying()) m_projectWindowBar->Stop();
    if (!HasPath(path)) return -1;
    const int page = ViewOfFileType(type);
    if (page < 0) return -1;
    m_currentFileType = type;
    if (type == FILETYPE_PVP) {
        const int opened = OpenProject(path);
        if (opened == 1) {
            m_bUntitled = FALSE;
            UpdateTitle(path);
        }
        SetHasSelection(PAGE_PVP, TRUE);
        return opened == 1 ? 0 : -1;
    }
    const bool head = type == FILETYPE_HDP;
    int result = 0;
    if (m_package.ReadPack(path, head ? 1 : 0)) {
        ShowFileContent(type, FALSE);
        m_bUntitled = FALSE;
        UpdateTitle(path);
        const BOOL locked = head ? m_projectWindowBar->IsHeadLocked() : m_projectWindowBar->IsAnimationLocked();
        if (!locked) {
            if (head) {
                if (!LoadHead()) result = -1;
                CopyBounded(m_headSourcePath, sizeof m_headSourcePath, path);
            } else {
                LoadAnimation();
                KeepShowPictures(path, false);
                CopyBounded(m_animationSourcePath, sizeof m_animationSourcePath, path);
            }
        }
    }
    SetHasSelection(page, TRUE);
    return result;
}

int CPVGreenroomKitMainFrame::OpenProject(const char* path) {
    if (!m_package.ReadProject(path, READ_PROJECT_ALL)) return 0;
    return LoadProjectIntoPreview();
}

int CPVGreenroomKitMainFrame::LoadProjectIntoPreview() {
    m_fileContentBar->ShowFileInfo(nullptr, FILETYPE_PVP, m_bShowFullPaths, FALSE);
    char projectPath[kMaxPath];
    m_package.GetProjectPath(projectPath, sizeof projectPath);
    int result = 1;
    if (!m_projectWindowBar->IsHeadLocked()) {
        if (!LoadHead()) result = 0;
        CopyBounded(m_headSourcePath, sizeof m_headSourcePath, projectPath);
    }
    if (!m_projectWindowBar->IsAnimationLocked()) {
        if (!LoadAnimation()) result = 0;
        KeepShowPictures(projectPath, true);
        CopyBounded(m_animationSourcePath, sizeof m_animationSourcePath, projectPath);
    }
    m_fileContentBar->ShowFileInfo(&m_package, FILETYPE_PVP, m_bShowFullPaths, m_openingDefault ? TRUE : FALSE);
    return result;
}

int CPVGreenroomKitMainFrame::LoadHead() {
    if (!m_pDefaultModel) return 0;
    FaceModel& model = *m_pDefaultModel;
    m_projectWindowBar->SetModel(nullptr);
    {
        ModelLock lock(model);
        const std::string mesh = ElementPath(m_package, ELEM_MESH);
        // Every head goes into the one model: a mesh of other counts is refused.
        if (!mesh.empty() && !ReadBinaryFaceModel(&model, mesh.c_str(), 0, 0, 0)) return 0;
        TextureImage face(ElementPath(m_package, ELEM_FACE_TEXTURE).c_str(), 0);
        TextureImage mask(ElementPath(m_package, ELEM_FACE_MASK).c_str(), 1);
        if (face.IsLoaded() && mask.IsLoaded()) face.MergeMask(mask);
        int32_t width = 0, height = 0;
        face.GetSize(width, height);
        if (face.GetPixels()) model.SetTexture(face.GetPixels(), width, height, kTextureSlotFace);
        const struct {
            int32_t element;
            TextureSlot slot;
        } teeth[] = {{ELEM_TOP_TEETH, kTextureSlotTopTeeth}, {ELEM_BOTTOM_TEETH, kTextureSlotBottomTeeth}};
        for (const auto& tooth : teeth) {
            const std::string file = ElementPath(m_package, tooth.element);
            if (file.empty()) continue;
            // Pictures of another size are refused unread.
            TextureImage picture(file.c_str(), 0, 64, 16);
            if (picture.GetPixels()) model.SetTexture(picture.GetPixels(), 64, 16, tooth.slot);
        }
    }
    m_projectWindowBar->SetModel(&model);
    return 1;
}

int CPVGreenroomKitMainFrame::LoadAnimation() {
    LoadShowOfPackage(m_package, m_showData);
    m_projectWindowBar->SetShowData(&m_showData);
    return 1;
}

void CPVGreenroomKitMainFrame::KeepShowPictures(const char* source, bool project) {
    // The current package's half goes with the next file; play needs the
    // pictures and clips of the tracks it plays, so they get a package of
    // their own. A file gone since leaves none.
    m_showPictures.ResetHeadAnimation();
    if (project) m_showPictures.ReadProject(source, READ_PROJECT_HEAD_ANIMATION);
    else m_showPictures.ReadPack(source, 0);
}

int CPVGreenroomKitMainFrame::NewDefaultProject() {
    if (!m_pDefaultModel) return 0;
    // A locked half and its source stay: the preview keeps its model (a head
    // that is replaced is detached by LoadHead), only a show is stopped.
    if (IsModelPlaying()) m_projectWindowBar->Stop();
    m_package.Reset();
    const std::string folder = DefaultFolder();
    m_openingDefault = true;
    const int opened = OpenProject((folder + "/Male.pvx").c_str());
    m_openingDefault = false;
    if (opened != 1) return 0;
    if (!m_projectWindowBar->IsHeadLocked())
        CopyBounded(m_headSourcePath, sizeof m_headSourcePath, (folder + "/Male.hdx").c_str());
    if (!m_projectWindowBar->IsAnimationLocked())
        CopyBounded(m_animationSourcePath, sizeof m_animationSourcePath, (folder + "/Male.hax").c_str());
    m_bUntitled = TRUE;
    UpdateTitle("Untitled.pvp");
    return 1;
}

void CPVGreenroomKitMainFrame::UpdateTitle(const char* name) {
    const QString application =
        AfxGetApp() && !AfxGetApp()->m_pszAppName.empty() ? QString::fromStdString(AfxGetApp()->m_pszAppName)
                                                           : QString(kApplicationName);
    QString title = application;
    if (HasPath(name)) {
        std::string shown;
        if (m_bUntitled) {
            const char* dot = std::strrchr(name, '.');
            const char* slash = std::strrchr(name, '/');
            const std::string extension = dot && (!slash || dot > slash) ? dot : "";
            shown = CFileInfoView::UntitledText().toStdString() + extension;
        } else {
            shown = name;
            const QWidget* window = GetWidget();
            const QFontMetrics metrics(window ? window->font() : QFont());
            PathCompactPath(&shown, kTitleNameWidth, [&metrics](const std::string& text) {
                return metrics.horizontalAdvance(QString::fromStdString(text));
            });
        }
        title += " - [" + QString::fromStdString(shown) + "]";
    }
    m_strTitle = title;
    SetWindowText(title);
}

int CPVGreenroomKitMainFrame::ReadSourceInto(ShowPackage& package, const char* path, bool headDefinition) {
    const size_t length = std::strlen(path);
    const bool project = length >= 4 && strcasecmp(path + length - 4, ".pvp") == 0;
    if (project)
        return package.ReadProject(path, headDefinition ? READ_PROJECT_HEAD_DEFINITION : READ_PROJECT_HEAD_ANIMATION);
    return package.ReadPack(path, headDefinition ? 1 : 0);
}

int CPVGreenroomKitMainFrame::OnEditPreview() {
    if (!m_pDefaultModel) return -1;
    std::string temporary;
    {
        ModelLock lock(*m_pDefaultModel);
        if (m_pDefaultModel->IsAnimating()) return -1;
        ShowPackage preview(&m_messageSink);
        bool read = preview.ReadProject((DefaultFolder() + "/Male.pvx").c_str(), READ_PROJECT_ALL) != 0;
        if (read && HasPath(m_headSourcePath)) read = ReadSourceInto(preview, m_headSourcePath, true) != 0;
        if (read && HasPath(m_animationSourcePath)) read = ReadSourceInto(preview, m_animationSourcePath, false) != 0;
        if (!read) return -1;
        // Without the authoring program nobody would take the file: none is
        // made (the launch below says what is missing).
        if (HasAuthoringProgram()) {
            // A new file of our own, never a name that another could take first.
            temporary = CreateTempProjectFile();
            if (temporary.empty()) return -1;
            if (!preview.WriteProjectAs(temporary.c_str())) {
                std::remove(temporary.c_str());
                return 0;
            }
        }
    }
    // Handed over, the file is the authoring program's, also when it does
    // not start.
    LaunchAuthoringProgram({temporary, "-pvp", "-default", "-temp"});
    return 0;
}

int CPVGreenroomKitMainFrame::PreviewAndEdit(GalleryFileType type, const char* path) {
    if (IsModelPlaying()) m_projectWindowBar->Stop();
    if (!HasPath(path) || OnGallerySelect(type, path) != 0) return 0;
    const char* option = TypeSwitch(type);
    if (!option) return 0;
    m_currentFileType = type;
    return LaunchAuthoringProgram({path, option}) ? 1 : 0;
}

int CPVGreenroomKitMainFrame::OnGalleryEditFile(GalleryFileType type, const char* path) {
    if (!HasPath(path)) return -1;
    if (const char* option = TypeSwitch(type)) LaunchAuthoringProgram({path, option});
    return 0;
}

void CPVGreenroomKitMainFrame::OnFileProperties() {
    // The untitled default project is the program's own file: never rewritten.
    if (m_bUntitled) return;
    const GalleryFileType type = m_currentFileType;
    if (ViewOfFileType(type) < 0) return;
    // A report that re-reads the shown file waits until the dialog closes,
    // so the path stays the one shown.
    const std::string path = ShownPath();
    CFilePropertiesDialog dialog(&m_package, type, this);
    // Written while the dialog is open, so that a file that cannot be written
    // keeps what was typed for another try.
    dialog.SetFileWriter([&] {
        int written = 0;
        switch (type) {
            case FILETYPE_PVP: written = m_package.WriteProject(); break;
            case FILETYPE_HDP: written = m_package.WritePack(1); break;
            case FILETYPE_HAP: written = m_package.WritePack(0); break;
        }
        if (!written) AfxMessageBox(IDS_PROPERTIES_NOT_WRITTEN, MB_OK | MB_ICONERROR);
        return written != 0;
    });
    m_propertiesOpen = true;
    const bool stored = dialog.DoModal() == IDOK;
    m_propertiesOpen = false;
    if (stored) {
        ShowFileContent(type, FALSE);
        RefreshGalleryItem(type, path.c_str());
    }
    OpenHeldFiles();
}

std::string CPVGreenroomKitMainFrame::ShownPath() const {
    if (m_bUntitled) return {};
    char path[kMaxPath] = "";
    switch (m_currentFileType) {
        case FILETYPE_PVP: m_package.GetProjectPath(path, sizeof path); break;
        case FILETYPE_HDP: m_package.GetHeadDefinitionPath(path, sizeof path); break;
        case FILETYPE_HAP: m_package.GetHeadAnimationPath(path, sizeof path); break;
    }
    return path;
}

void CPVGreenroomKitMainFrame::ReopenShownFile(const std::string& path) {
    const std::string shown = ShownPath();
    if (shown.empty() || path != shown) return;
    // The dialog's fields are the package's as it read the file; its write
    // then finds the file changed, and keeps what was typed.
    if (m_propertiesOpen) {
        m_reopenAfterProperties = true;
        return;
    }
    ReopenShown();
}

int CPVGreenroomKitMainFrame::SelectFromGallery(GalleryFileType type, const std::string& path) {
    const auto reported = std::find(m_reportedAdds.begin(), m_reportedAdds.end(), path);
    const bool byReport = reported != m_reportedAdds.end();
    if (byReport) m_reportedAdds.erase(reported);
    // The dialog's fields are its file's; a show the user did not stop plays on.
    const bool showHolds = byReport && IsModelPlaying();
    if (m_propertiesOpen || showHolds) {
        m_heldSelection = HeldSelection{type, path};
        if (showHolds) WatchForShowEnd();
        return 0;
    }
    m_heldSelection.reset();
    return OnGallerySelect(type, path.c_str());
}

void CPVGreenroomKitMainFrame::NoteReportedAdd(const std::string& path) {
    QWidget* window = GetWidget();
    if (!window) return;
    m_reportedAdds.push_back(path);
    // Posted after the selection messages of the add: by then they have come.
    QMetaObject::invokeMethod(
        window,
        [this, path] {
            const auto reported = std::find(m_reportedAdds.begin(), m_reportedAdds.end(), path);
            if (reported != m_reportedAdds.end()) m_reportedAdds.erase(reported);
        },
        Qt::QueuedConnection);
}

void CPVGreenroomKitMainFrame::OpenHeldFiles() {
    if (m_propertiesOpen || !GetSafeHwnd()) return;
    if (m_heldSelection && IsModelPlaying()) {
        WatchForShowEnd();
        return;
    }
    if (m_showEndWatch) m_showEndWatch->stop();
    if (m_heldSelection) {
        const HeldSelection held = *m_heldSelection;
        m_heldSelection.reset();
        m_reopenAfterProperties = false;  // the selection reads what it opens
        OnGallerySelect(held.type, held.path.c_str());
    } else if (m_reopenAfterProperties) {
        m_reopenAfterProperties = false;
        ReopenShown();
    }
}

void CPVGreenroomKitMainFrame::WatchForShowEnd() {
    if (!m_showEndWatch) {
        m_showEndWatch = std::make_unique<QTimer>();
        m_showEndWatch->setInterval(kShowEndPollMs);
        QObject::connect(m_showEndWatch.get(), &QTimer::timeout, [this] { OpenHeldFiles(); });
    }
    if (!m_showEndWatch->isActive()) m_showEndWatch->start();
}

void CPVGreenroomKitMainFrame::ReopenShown() {
    // A report opens no box: a file that no longer reads leaves the preview
    // as it was.
    const std::string shown = ShownPath();
    if (shown.empty()) return;
    m_package.SetMessageSink(nullptr);
    OnGallerySelect(m_currentFileType, shown.c_str());
    m_package.SetMessageSink(&m_messageSink);
}

std::string CPVGreenroomKitMainFrame::AuthoringProgramPath() {
    char folder[kMaxPath];
    GetProgramFolder(folder, sizeof folder);
    return std::string(folder) + kAuthoringProgram;
}

bool CPVGreenroomKitMainFrame::HasAuthoringProgram() {
    return access(AuthoringProgramPath().c_str(), F_OK) == 0;
}

int CPVGreenroomKitMainFrame::LaunchAuthoringProgram(const std::vector<std::string>& arguments, BOOL bWait) {
    char folder[kMaxPath];
    GetProgramFolder(folder, sizeof folder);
    std::vector<std::string> argv{AuthoringProgramPath()};
    if (!HasAuthoringProgram()) {
        AfxMessageBox(AfxLoadString(IDS_AUTHORING_MISSING).arg(QString::fromLocal8Bit(folder)),
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    for (const std::string& argument : arguments) {
        // A path must fit a 260-byte buffer in double quotes.
        if (argument.size() + 3 > kMaxPath) return 0;
        argv.push_back(argument);
    }
    return LaunchProcess(argv, bWait != FALSE);
}
