// The program's resources by numeric id: the table of the resource library
// "pvrt.dll" (an ELF library that exports one array, the resource table), or
// a table built into the program. Nothing in the table is trusted until it
// has been checked; a damaged table counts as a missing library.
#pragma once

#include <QByteArray>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ResourceTable.h"
#include "ResourceTemplates.h"

inline constexpr const char* kResourceTableSymbol = "PvResourceTable";

class ResourceLibrary {
public:
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    // Loads the library by name: a bare name is searched as the dynamic
    // loader searches it (LD_LIBRARY_PATH, then the program's RUNPATH, such
    // as $ORIGIN), a name with '/' is a path. Empty when it is missing, is
    // not a whole ELF file, or its table is damaged.
    static std::unique_ptr<ResourceLibrary> Load(const char* name);

    // A table linked into the program; the bytes must outlive the object.
    static std::unique_ptr<ResourceLibrary> FromTable(std::span<const uint8_t> bytes);

    std::span<const uint8_t> Find(ResourceKind kind, uint32_t id) const { return table_.Find(kind, id); }
    std::vector<uint32_t> Ids(ResourceKind kind) const { return table_.Ids(kind); }

    // Each gives empty, null or nothing when the resource is missing or damaged.
    std::optional<QString> LoadString(uint32_t id) const;
    std::optional<DialogTemplate> LoadDialog(uint32_t id) const;
    std::optional<std::vector<MenuItemTemplate>> LoadMenu(uint32_t id) const;
    std::optional<std::vector<AcceleratorTemplate>> LoadAccelerators(uint32_t id) const;
    std::optional<ToolBarTemplate> LoadToolBar(uint32_t id) const;
    std::optional<std::vector<VersionValue>> LoadVersion(uint32_t id) const;
    QImage LoadBitmap(uint32_t id) const;
    QIcon LoadIcon(uint32_t id) const;
    std::optional<QCursor> LoadCursor(uint32_t id) const;
    QByteArray LoadAnimation(uint32_t id) const;  // GIF bytes for QMovie

    const std::string& Path() const { return path_; }

private:
    ResourceLibrary() = default;

    ResourceTable table_;
    void* handle_ = nullptr;
    std::string path_;
};
