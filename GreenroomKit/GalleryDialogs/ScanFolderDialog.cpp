/*
 * Offers sets of folders in a combo box and, on OK, appends the chosen set to the caller's list.
 * OnInitDialog builds the entries, ChooseFolder selects or adds one after browsing, and OnOK looks
 * the selected row up in m_choices. AddChoice inserts into the box and into m_choices at the same
 * position, so a row number is valid in both. The box may show a shortened path, which is why
 * folders are taken from m_choices and not from the row's text.
 */
#include "ScanFolderDialog.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <QComboBox>
#include <QFileDialog>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "AfxResources.h"
#include "GalleryDbHelper.h"
#include "PathCompact.h"
#include "ProfileNames.h"
#include "RegistryKey.h"
#include "ResourceIds.h"
#include "ShownText.h"

namespace {

constexpr UINT IDS_BROWSE_TITLE = 59466;
constexpr DWORD kMaxPathChars = 260;

bool IsFolder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as one. An empty path fails here,
    // which HomeFolder relies on when it found no home.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's home folder ($HOME, else the account's), without a trailing
// '/'; "" when it is no folder.
std::string HomeFolder() {
    const char* env = std::getenv("HOME");
    std::string home;
    if (env != nullptr && env[0] != '\0') {
        home = env;
    } else if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr) {
        // Copied at once, as the account record lies in storage that later lookups may overwrite.
        home = account->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return IsFolder(home) ? home : std::string();
}

// The entry's text: its folders, one blank between two. Paths are shown as
// chosen: on this system case tells folders apart.
QString ChoiceText(const FolderChoice& choice) {
    QStringList parts;
    for (const std::string& folder : choice.folders) parts << QString::fromStdString(folder);
    return parts.join(' ');
}

// The text as the box shows it: a path too long for its field keeps its
// start and its end, the folders between giving way to "...".
QString ShownText(const QComboBox& combo, const QString& text) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    // The edit field is narrower than the box, which also holds the frame and the arrow, so the
    // style is asked for its width.
    const int width =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
    std::string shown = text.toStdString();
    const QFontMetrics metrics(combo.font());
    PathCompactPath(&shown, width,
                    [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); });
    return QString::fromStdString(shown);
}

}  // namespace

// Changing the selection needs no handler, as OnOK reads the current row itself.
BEGIN_MESSAGE_MAP(ScanFolderDialog, CDialog)
    ON_BN_CLICKED(IDC_SCAN_FOLDER_BROWSE, OnBrowse)
END_MESSAGE_MAP()

ScanFolderDialog::ScanFolderDialog(CWnd* parent) : CDialog(IDD_SCAN_FOLDER, parent) {}

int32_t ScanFolderDialog::LoadGalleryPath(std::string& path) {
    RegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, kMachineKeyName)) {
        return 0;
    }
    // Read into a local buffer first, so that the caller's path changes only on success.
    char buffer[kMaxPathChars] = "";
    if (!key.QueryString(kMachineValueGalleryPath, buffer, sizeof buffer)) {
        return 0;
    }
    path = buffer;
    return 1;
}

void ScanFolderDialog::AddChoice(int position, FolderChoice choice) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO));
    if (combo == nullptr) {
        return;
    }
    // Keeps the position between 0 and the end, where the insertion into m_choices is valid.
    position = std::clamp(position, 0, static_cast<int>(m_choices.size()));
    // Made before the choice is moved away below. The full text goes into the tool tip, the
    // shortened one into the row.
    const QString text = ChoiceText(choice);
    combo->insertItem(position, ShownText(*combo, text));
    combo->setItemData(position, ToolTipAsWritten(text), Qt::ToolTipRole);
    m_choices.insert(m_choices.begin() + position, std::move(choice));
}

BOOL ScanFolderDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_choices.clear();
    auto* combo = qobject_cast<QComboBox*>(GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO));
    // The home folder stands first, as the drive that holds a user's files.
    std::vector<std::string> drives;
    const std::string home = HomeFolder();
    if (!home.empty()) drives.push_back(home);
    GalleryDbHelper::GetFixedDrives(drives);
    // The search starts behind the first element, which is the home folder itself. Home, "/",
    // home, "/data" becomes home, "/", "/data".
    if (!home.empty()) drives.erase(std::remove(drives.begin() + 1, drives.end(), home), drives.end());
    const int n = static_cast<int>(drives.size());
    // With neither a home folder nor a drive the box stays empty, and the gallery folder is not
    // offered either.
    if (n > 0 && combo != nullptr) {
        AddChoice(0, FolderChoice{drives});
        // With a single drive the first entry already is that drive, and a second row would repeat
        // it.
        if (n > 1) {
            for (const std::string& drive : drives) AddChoice(static_cast<int>(m_choices.size()), FolderChoice{{drive}});
        }
        int selected = 0;
        std::string gallery;
        if (LoadGalleryPath(gallery) && IsFolder(gallery)) {
            // With three drives, rows 0 to 3 are all drives and then each one; inserting at 3 puts
            // the gallery folder before the last drive, which moves to 4. With one drive it lands
            // at the end, in row 1.
            AddChoice(n, FolderChoice{{gallery}});
            if (m_firstStart == 1) selected = n;
        }
        combo->setCurrentIndex(selected);
    }
    CheckDlgButton(IDC_SCAN_SUBFOLDERS, 1);
    return TRUE;
}

void ScanFolderDialog::ChooseFolder(const std::string& folder) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO));
    if (combo == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_choices.size(); ++i) {
        // The whole list is compared, so the all-drives entry matches only if it holds just this
        // folder. Case counts.
        if (m_choices[i].folders == std::vector<std::string>{folder}) {
            combo->setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
    AddChoice(static_cast<int>(m_choices.size()), FolderChoice{{folder}});
    combo->setCurrentIndex(combo->count() - 1);
}

void ScanFolderDialog::OnBrowse() {
    QFileDialog browser(GetWidget(), AfxLoadString(IDS_BROWSE_TITLE));
    browser.setFileMode(QFileDialog::Directory);
    browser.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty()) {
        return;
    }
    // The trailing '/' goes so that "/data/" finds the entry "/data" instead of adding another;
    // the root keeps its only character.
    std::string folder = browser.selectedFiles().front().toStdString();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    ChooseFolder(folder);
}

void ScanFolderDialog::OnOK() {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItemWidget(IDC_SCAN_FOLDER_COMBO));
    // An empty box gives -1: nothing is appended, yet the dialog still closes with OK.
    const int selected = combo != nullptr ? combo->currentIndex() : -1;
    if (m_folders != nullptr && selected >= 0 && selected < static_cast<int>(m_choices.size())) {
        const auto& folders = m_choices[selected].folders;
        // Appends, so a caller that uses the list again has to clear it first.
        m_folders->insert(m_folders->end(), folders.begin(), folders.end());
    }
    m_includeSubfolders = IsDlgButtonChecked(IDC_SCAN_SUBFOLDERS) ? 1 : 0;
    CDialog::OnOK();
}
