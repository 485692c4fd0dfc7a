// The tree of the current file in the File Content Window: the file's name,
// its information rows, for a project the names of its two packs, and the
// groups of the head definition's pictures and of the animation's speech and
// flags. Every change of the current file clears and rebuilds it.
#pragma once

#include <QIcon>
#include <memory>
#include <vector>

#include "ControlWnd.h"
#include "GalleryFileType.h"

class QTreeWidget;
class QTreeWidgetItem;
class ShowPackage;

// Indexes of the tree's images, in the order the icons are appended.
enum FileInfoImage : int {
    kImageFlagOff = 0,      // icon 156
    kImageElement = 1,      // icon 153
    kImageGroupClosed = 2,  // icon 154, also the root
    kImageGroupOpen = 3,    // icon 155
    kImageInfo = 4,         // icon 157
};
inline constexpr UINT kFileInfoIcons[] = {156, 153, 154, 155, 157};
inline constexpr int kFileInfoImageRole = Qt::UserRole + 1;  // an item's image index

inline constexpr UINT IDS_UNTITLED = 59516;

class CFileInfoView : public CControlOf<QTreeWidget> {
public:
    CFileInfoView();
    ~CFileInfoView() override;

    // The five icons from the resource library (a missing one leaves an
    // empty image) on a background of the tree's colour.
    void CreateImageList();

    // Builds the tree of the package as a file of `type` and expands the
    // root. FALSE, and nothing added, for a type other than 0, 1 and 2.
    BOOL Fill(const ShowPackage* package, GalleryFileType type, BOOL bShowFullPaths, BOOL bUntitled);
    void Clear();

    // The untitled text: string 59516, or "Untitled" without it.
    static QString UntitledText();

protected:
    void PreSubclassWindow() override;

private:
    friend class FileInfoHooks;
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, int image);
    // A "label - [value]" row; none when the label string does not load.
    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, UINT labelId, const char* value, int image);
    void SetImage(QTreeWidgetItem* item, int image);
    void UpdateGroupImage(QTreeWidgetItem* item);
    // A left press on an item's icon; false when the press lies elsewhere.
    bool ToggleAt(const QPoint& pos);

    std::vector<QIcon> m_images;
};
