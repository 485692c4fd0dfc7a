/*
 * Builds the tree that describes a show file and lets a press on a group's icon open or close it.
 * PreSubclassWindow sets up the tree and its hooks, and CreateImageList must run before Fill,
 * since items take their icon from m_images as they are added. Fill collects the file information
 * and path for the type, then adds the root, its rows and the groups through AddItem and AddRow.
 * Each item also stores its image index under kFileInfoImageRole, and UpdateGroupImage changes it
 * as groups open and close.
 */
#include "FileInfoView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

#include "AfxResources.h"
#include "ResourceLibrary.h"
#include "ShowPackage.h"
#include "StoredText.h"

namespace {

constexpr UINT IDS_TYPE_HDP = 20000, IDS_TYPE_HAP = 20001, IDS_TYPE_PVP = 20002;
constexpr UINT IDS_HEAD_DEFINITION_GROUP = 59487, IDS_HEAD_ANIMATION_GROUP = 59488;
constexpr UINT IDS_CAPTION_FLAG = 59489;
// The order matters: Fill pairs these ids by index with its infoValues, and the ones in
// kFlagLabels with its flags.
constexpr UINT kInfoLabels[] = {59440, 59441, 59442, 59443, 59444, 59445};
constexpr UINT kFlagLabels[] = {59450, 59451, 59452, 59453, 59454, 59455, IDS_CAPTION_FLAG};

}  // namespace

// Presses on the tree's items, handed to the view before the tree's own
// handling (which then selects as usual).
class FileInfoHooks : public QObject {
public:
    explicit FileInfoHooks(CFileInfoView* view) : view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a plain left press counts; with another button or a modifier key held, the
            // groups stay as they are.
            if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton &&
                mouse->modifiers() == Qt::NoModifier) {
                view_->ToggleAt(mouse->position().toPoint());
            }
        }
        return false;
    }

private:
    CFileInfoView* view_;
};

CFileInfoView::CFileInfoView() = default;

CFileInfoView::~CFileInfoView() {
    m_images.clear();
}

void CFileInfoView::PreSubclassWindow() {
    QTreeWidget* tree = GetControl();
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree->setIconSize(QSize(16, 16));
    // The tree is the context object, so both connections end when the tree is destroyed.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) { UpdateGroupImage(item); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [this](QTreeWidgetItem* item) { UpdateGroupImage(item); });
    auto hooks = std::make_unique<FileInfoHooks>(this);
    // Installed before the move below, which leaves hooks empty.
    tree->viewport()->installEventFilter(hooks.get());
    HookEvents(std::move(hooks));
    tree->removeEventFilter(Hooks());  // the viewport receives the presses
}

void CFileInfoView::CreateImageList() {
    m_images.clear();
    const ResourceLibrary* resources = AfxGetResourceHandle();
    QTreeWidget* tree = GetControl();
    // The colour is painted into the pixmaps, so a later palette change shows only after the list
    // is made again.
    const QColor background = tree ? tree->palette().color(QPalette::Base) : QColor(Qt::white);
    for (UINT id : kFileInfoIcons) {
        QIcon icon = resources ? resources->LoadIcon(id) : QIcon();
        if (!icon.isNull()) {
            // The image list draws on the tree's background colour.
            QPixmap pixmap(16, 16);
            pixmap.fill(background);
            QPainter painter(&pixmap);
            icon.paint(&painter, pixmap.rect());
            painter.end();
            icon = QIcon(pixmap);
        }
        // A missing icon is appended too, as an empty one; skipping it would shift every later
        // index away from FileInfoImage.
        m_images.push_back(icon);
    }
}

QString CFileInfoView::UntitledText() {
    const QString text = AfxLoadString(IDS_UNTITLED);
    return text.isEmpty() ? QStringLiteral("Untitled") : text;
}

void CFileInfoView::SetImage(QTreeWidgetItem* item, int image) {
    // The index is stored even when there is no icon for it, so the role tells the item's state
    // without the images.
    item->setData(0, kFileInfoImageRole, image);
    item->setIcon(0, image >= 0 && image < static_cast<int>(m_images.size()) ? m_images[image] : QIcon());
}

void CFileInfoView::UpdateGroupImage(QTreeWidgetItem* item) {
    // "*" expands every item under the current one, rows without children
    // too; only groups show whether they are open.
    if (item->childCount() == 0) return;
    SetImage(item, item->isExpanded() ? kImageGroupOpen : kImageGroupClosed);
}

// Without a parent the item becomes a top-level one. In both cases the tree owns it, and clearing
// the tree deletes it.
QTreeWidgetItem* CFileInfoView::AddItem(QTreeWidgetItem* parent, const QString& text, int image) {
    QTreeWidget* tree = GetControl();
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    SetImage(item, image);
    return item;
}

QTreeWidgetItem* CFileInfoView::AddRow(QTreeWidgetItem* parent, UINT labelId, const char* value, int image) {
    const QString label = AfxLoadString(labelId);
    if (label.isEmpty()) return nullptr;
    // A null or empty value shows the untitled text, so the row still appears. With the label
    // "Title" and no value it reads "Title - [Untitled]" when string 59516 does not load.
    const QString shown = value && *value ? DecodeStoredText(value) : UntitledText();
    return AddItem(parent, AfxSubstituteArguments("%s - [%s]", {label.toStdString(), shown.toStdString()}).c_str(),
                   image);
}

BOOL CFileInfoView::Fill(const ShowPackage* package, GalleryFileType type, BOOL bShowFullPaths, BOOL bUntitled) {
    QTreeWidget* tree = GetControl();
    // Checked before anything is added, so FALSE leaves the tree as it was. Fill itself does not
    // clear: a second call without Clear adds a second root.
    if (!tree || !package || type < FILETYPE_PVP || type > FILETYPE_HAP) return FALSE;

    FileInfoBlock block{};
    char path[kMaxPath] = "";
    UINT typeName = IDS_TYPE_PVP;
    const char* extension = ".pvp";
    switch (type) {
        case FILETYPE_PVP:
            package->GetProjectFileInfo(&block);
            package->GetProjectPath(path, sizeof path);
            break;
        case FILETYPE_HDP:
            package->GetHeadDefinitionFileInfo(&block);
            package->GetHeadDefinitionPath(path, sizeof path);
            typeName = IDS_TYPE_HDP;
            extension = ".hdp";
            break;
        case FILETYPE_HAP:
            package->GetHeadAnimationFileInfo(&block);
            package->GetHeadAnimationPath(path, sizeof path);
            typeName = IDS_TYPE_HAP;
            extension = ".hap";
            break;
    }
    // Has to come before the rows are built, because AddRow takes the block's texts as C strings.
    TerminateFileInfoTexts(block);

    QString shownName;
    // Untitled wins over full paths: the path is then ignored and the name is the untitled text
    // plus the type's extension, such as "Untitled.pvp".
    if (bUntitled) {
        shownName = UntitledText() + extension;
    } else if (bShowFullPaths) {
        shownName = QString::fromUtf8(path);
    } else {
        char name[kMaxPath];
        GetFileNamePart(path, name);
        shownName = QString::fromUtf8(name);
    }
    QTreeWidgetItem* root = AddItem(nullptr, AfxLoadString(typeName) + " - " + shownName, kImageGroupClosed);

    // Same order as kInfoLabels, from category with 59440 to comment with 59445. The loop runs
    // over the labels, so a label added there needs a value here, or the read goes past the end.
    const char* infoValues[] = {block.category, block.author, block.company,
                                block.title, block.keyword, block.comment};
    for (size_t i = 0; i < std::size(kInfoLabels); ++i) AddRow(root, kInfoLabels[i], infoValues[i], kImageInfo);
    if (type == FILETYPE_PVP) {
        AddRow(root, 59460, package->GetHeadDefinitionName(), kImageInfo);
        AddRow(root, 59461, package->GetHeadAnimationName(), kImageInfo);
    }
    // A project gets both groups, a head definition only this one and a head animation only the
    // next.
    if (type == FILETYPE_PVP || type == FILETYPE_HDP) {
        const QString label = AfxLoadString(IDS_HEAD_DEFINITION_GROUP);
        // Without its label the whole group is left out, rows included.
        if (!label.isEmpty()) {
            QTreeWidgetItem* group = AddItem(root, label, kImageGroupClosed);
            AddRow(group, 59446, package->GetFaceTextureName(), kImageElement);
            AddRow(group, 59447, package->GetFaceMaskName(), kImageElement);
        }
    }
    if (type == FILETYPE_PVP || type == FILETYPE_HAP) {
        const QString label = AfxLoadString(IDS_HEAD_ANIMATION_GROUP);
        if (!label.isEmpty()) {
            QTreeWidgetItem* group = AddItem(root, label, kImageGroupClosed);
            AddRow(group, 59449, package->GetSpeechName(), kImageElement);
            // Matched by index with kFlagLabels, so the seventh flag goes with IDS_CAPTION_FLAG. A
            // label that does not load drops only its own flag and does not shift the others.
            const int32_t flags[] = {package->GetAnimationFlag0(), package->GetAnimationFlag1(),
                                     package->GetAnimationFlag2(), package->GetAnimationFlag3(),
                                     package->GetAnimationFlag4(), package->GetAnimationFlag5(),
                                     package->GetAnimationFlag6()};
            for (size_t i = 0; i < std::size(kFlagLabels); ++i) {
                const QString flag = AfxLoadString(kFlagLabels[i]);
                if (!flag.isEmpty()) AddItem(group, flag, flags[i] ? kImageElement : kImageFlagOff);
            }
        }
    }
    // Expanded from here, as TVM_EXPAND does, without the notification that
    // would give the root the expanded image: it keeps the collapsed one.
    {
        // Blocks signals only within these braces; later openings and closings notify again and
        // swap the root's image as for any group.
        const QSignalBlocker quiet(tree);
        root->setExpanded(true);
    }
    return TRUE;
}

void CFileInfoView::Clear() {
    if (QTreeWidget* tree = GetControl()) tree->clear();
}

bool CFileInfoView::ToggleAt(const QPoint& pos) {
    QTreeWidget* tree = GetControl();
    // The position is in viewport coordinates, as itemAt and visualItemRect use them, because the
    // hook sits on the viewport.
    QTreeWidgetItem* item = tree ? tree->itemAt(pos) : nullptr;
    if (!item || item->childCount() == 0) return false;
    // The icon stands at the start of the item's cell.
    const QRect cell = tree->visualItemRect(item);
    // With the cell starting at 20, an icon 16 wide and a margin of 2, the end is 20 + 16 + 4 + 2
    // = 42, so presses at x from 20 to 41 toggle the group.
    const int iconEnd = cell.left() + tree->iconSize().width() +
                        2 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 2;
    if (pos.x() < cell.left() || pos.x() >= iconEnd) return false;
    // With signals on, this already runs UpdateGroupImage through the connected handler; the call
    // below then sets the same image again.
    item->setExpanded(!item->isExpanded());
    UpdateGroupImage(item);
    return true;
}
