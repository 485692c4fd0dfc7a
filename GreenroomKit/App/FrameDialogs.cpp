// The frame's commands that open a window of their own: the query, the
// About box, the options, the help and the product's web site.
#include <QCoreApplication>

#include "AboutBox.h"
#include "AfxResources.h"
#include "AllPageView.h"
#include "GreenroomKitFrame.h"
#include "HelpViewer.h"
#include "MessageBox.h"
#include "OptionDialog.h"
#include "QueryDialog.h"
#include "RegistryKey.h"
#include "ResourceIds.h"
#include "ResourceLibrary.h"
#include "ShellOpen.h"
#include "ShowQuery.h"

namespace {

// This path is compared whole with each value's key, so a version stored under another block of
// the resource counts as no version.
constexpr const char* kFileVersionKey = "\\StringFileInfo\\000004b0\\FileVersion";
constexpr const char* kSuiteMachineKey = "Software\\Morvantis\\PuppetVoice\\1.0";

// The program file's own version, empty when it has none.
QString ProgramFileVersion() {
    const ResourceLibrary* program = AfxGetInstanceHandle();
    if (!program) return QString();
    const auto values = program->LoadVersion(VS_VERSION_INFO);
    if (!values) return QString();
    for (const VersionValue& value : *values) {
        if (value.key == kFileVersionKey) return QString::fromStdString(value.value);
    }
    return QString();
}

// A value of the suite's machine key; empty when the key or value is missing.
QString MachineValue(RegistryKey& key, const char* name) {
    // The buffer starts out empty, and a value has to fit its 260 bytes. The IsOpen test below
    // lets callers pass a key whose Open failed: they get an empty string, the same as for a
    // missing value.
    char buffer[260] = "";
    if (!key.IsOpen() || !key.QueryString(name, buffer, sizeof buffer)) return QString();
    return QString::fromLocal8Bit(buffer);
}

}  // namespace

void CGreenroomKitFrame::OnQuery() {
    QueryDialog dialog(nullptr);
    // Any answer but OK ends here, before the pane or the splitter is touched.
    if (dialog.DoModal() != IDOK) return;
    const QString where = dialog.GetWhereText();
    const int kind = dialog.GetKind();
    // The row is opened and flagged only when the pane is hidden, so a further query reuses the
    // pane already on screen.
    if (!IsQueryPaneShown()) {
        GetSplitter().ShowRow();
        SetQueryPaneShown(TRUE);
    }
    PrepareQueryPane();
    ShowQuery* query = GetQueryView();
    AllPageView* gallery = GetGalleryView();
    // The query runs on the database the gallery has, so both views are needed. If either is
    // missing, the pane stays shown and no query is started.
    if (query && gallery) query->RunQuery(gallery->GetDatabase(), where, kind);
}

void CGreenroomKitFrame::OnAbout() {
    // Everything the box shows is set before DoModal, which returns only once the box has been
    // closed.
    CAboutBox box(this);
    box.SetBitmapId(IDB_ABOUTBOX);
    box.SetShowLinks(TRUE);
    box.SetFirstLink(AfxLoadString(IDS_ABOUT_LINK1), 253, 237);
    box.SetSecondLink(AfxLoadString(IDS_ABOUT_LINK2), 253, 250);
    const auto [first, second] = AboutTexts();
    box.SetFirstText(first);
    box.SetSecondText(second);
    box.DoModal();
}

// Builds the two text blocks of the About box from resource strings, the program version and the
// suite's registered user. With version "1.2" the first block begins with the product name and "
// (1.2)"; without a version the brackets stay, empty.
std::pair<QString, QString> CGreenroomKitFrame::AboutTexts() {
    RegistryKey key;
    // The result of Open is not tested here because MachineValue does it. Without the key the user
    // and company lines are blank but keep their line breaks, so the rights text stays in its
    // place.
    key.Open(HKEY_LOCAL_MACHINE, kSuiteMachineKey);
    const QString user = MachineValue(key, "USERNAME");
    const QString company = MachineValue(key, "COMPANY");
    key.Close();
    return {AfxLoadString(IDS_ABOUT_PRODUCT) + " (" + ProgramFileVersion() + ")\n\n" +
                AfxLoadString(IDS_ABOUT_LICENSED) + "\n" + user + "\n" + company + "\n\n" +
                AfxLoadString(IDS_ABOUT_RIGHTS),
            AfxLoadString(IDS_ABOUT_TEXT1) + "\n" + AfxLoadString(IDS_ABOUT_TEXT2) + "\n" +
                AfxLoadString(IDS_ABOUT_TEXT3)};
}

void CGreenroomKitFrame::OnOptions() {
    GrmkitOptionDialog dialog(IDS_OPTIONS_CAPTION, this);
    dialog.LoadFromProfile();
    // Cancel leaves both the profile and the running frame as they were. On OK the choices are
    // saved first and then applied to the open windows from the same dialog object.
    if (dialog.DoModal() != IDOK) return;
    dialog.SaveToProfile();
    ApplyOptions(dialog);
}

// Carries the accepted options into the frame and its views. Paths, bar scale and thumbnail size
// are compared with the frame's present values, so their windows are only redone on a change; the
// other options are set each time.
void CGreenroomKitFrame::ApplyOptions(const GrmkitOptionDialog& dialog) {
    AllPageView* gallery = GetGalleryView();
    // Null while the pane is hidden, so the query view is skipped by the steps below.
    ShowQuery* query = IsQueryPaneShown() ? GetQueryView() : nullptr;

    const BOOL showPaths = dialog.m_prjOption.m_bShowPath;
    if (showPaths != GetShowFullPaths()) {
        // The new choice is stored before the content of the current file type is shown again, so
        // that anything reading the setting during that call finds the new value.
        SetShowFullPaths(showPaths);
        ShowFileContent(GetCurrentFileType(), FALSE);
    }
    const double scale = BarScaleOf(dialog.m_prjOption.m_nPercent);
    // An exact comparison of doubles works for a scale set here earlier: the same percentage gives
    // the same result from BarScaleOf.
    if (scale != GetBarScale()) {
        SetBarScale(scale);
        ApplyBarScale(scale);
    }
    const int sizeOption = dialog.m_dbviewOption.m_nTnSize;
    const int size = ThumbnailSizeOf(sizeOption);
    // A size of 0 means the option number has no thumbnail size; the old one is then kept. The
    // frame stores the option number, while the views get the size it stands for, used for both
    // dimensions.
    if (size != 0 && sizeOption != GetThumbnailSizeOption()) {
        SetThumbnailSizeOption(sizeOption);
        if (gallery) gallery->SetThumbnailSize(size, size);
        if (query) query->SetThumbnailSize(size, size);
    }
    SetDoubleClickAction(dialog.m_recordOption.m_nDclkExecStudio);
    TooltipFields tips;
    tips.category = dialog.m_recordOption.m_bTtoCategory;
    tips.title = dialog.m_recordOption.m_bTtoTitle;
    tips.fileSize = dialog.m_recordOption.m_bTtoFileSize;
    tips.author = dialog.m_recordOption.m_bTtoAuthor;
    tips.fileTime = dialog.m_recordOption.m_bTtoFileTime;
    tips.company = dialog.m_recordOption.m_bTtoCompany;
    SetTooltips(tips);
    if (gallery) gallery->SetTooltipFields(&tips);
    if (query) query->SetTooltipFields(&tips);
    SetAutoArrange(dialog.m_dbviewOption.m_bAutoArrange);
    if (gallery) {
        gallery->SetAutoArrange(GetAutoArrange());
        if (query) query->SetAutoArrange(GetAutoArrange());
    }
}

// A help file set in m_helpFile wins. Otherwise the path is built from the program's own folder
// and not the working directory, so it doesn't matter where the program was started from.
QString CGreenroomKitFrame::GetHelpFile() const {
    if (!m_helpFile.isEmpty()) return m_helpFile;
    return QCoreApplication::applicationDirPath() + "/" + kHelpFileName;
}

void CGreenroomKitFrame::OnHelpContents() {
    CHelpViewer::Display(GetHelpFile(), HelpPage::Contents, {}, GetWidget());
}

void CGreenroomKitFrame::OnHelpSearch() {
    CHelpViewer::Display(GetHelpFile(), HelpPage::Search, kHelpSearchText, GetWidget());
}

void CGreenroomKitFrame::OnHelpIndex() {
    CHelpViewer::Display(GetHelpFile(), HelpPage::Index, {}, GetWidget());
}

void CGreenroomKitFrame::OnWebSite() {
    // As with ShellExecute, a result of 32 or less means failure. An empty address does nothing at
    // all, not even the message.
    const QString address = AfxLoadString(IDS_WEB_SITE_ADDRESS);
    // Without a browser the user is told which address to open by hand.
    if (!address.isEmpty() && ShellOpen(address.toStdString()) <= 32)
        AfxMessageBox(AfxLoadString(IDS_LINK_FAILED) + "\n\n" + address, MB_ICONWARNING);
}
