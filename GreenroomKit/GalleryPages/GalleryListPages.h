// The gallery's three list pages: head definition packs, head animation packs
// and projects. The project page makes a missing thumbnail as soon as the
// list asks for its picture; the head animation page opens the thumbnail
// list's editor before a rename; both ask their copy's overwrite question
// under the program's full name.
#pragma once

#include "GalleryDbHelper.h"
#include "GalleryListPage.h"
#include "GalleryRecord.h"

inline constexpr UINT IDD_HDP_LIST_PAGE = 191;
inline constexpr UINT IDD_HAP_LIST_PAGE = 192;
inline constexpr UINT IDD_PVP_LIST_PAGE = 193;

class HDPListPage : public GalleryListPage {
public:
    explicit HDPListPage(CWnd* parent = nullptr);

protected:
    std::unique_ptr<GalleryRecord> NewRecord() override { return std::make_unique<HDPRecord>(database); }
    int CopyInfo(GalleryRecord& row, int* changed) override { return GalleryDbHelper::CopyHDPInfo(row, changed); }
};

class HAPListPage : public GalleryListPage {
public:
    explicit HAPListPage(CWnd* parent = nullptr);

protected:
    std::unique_ptr<GalleryRecord> NewRecord() override { return std::make_unique<HAPRecord>(database); }
    int CopyInfo(GalleryRecord& row, int* changed) override { return GalleryDbHelper::CopyHAPInfo(row, changed); }
    bool OpensEditorBeforeRename() const override { return true; }
    QString CopyQuestionCaption() const override;
};

class PVPListPage : public GalleryListPage {
public:
    explicit PVPListPage(CWnd* parent = nullptr);

protected:
    std::unique_ptr<GalleryRecord> NewRecord() override { return std::make_unique<PVPRecord>(database); }
    // Rows of this page come from NewRecord, so they are project rows.
    int CopyInfo(GalleryRecord& row, int* changed) override {
        return GalleryDbHelper::CopyPVPInfo(static_cast<PVPRecord&>(row), changed);
    }
    bool MakesThumbnailOnRequest() const override { return true; }
    QString CopyQuestionCaption() const override;
};
