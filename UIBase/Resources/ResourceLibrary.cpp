#include "ResourceLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <QBitmap>
#include <cstring>
#include <QPixmap>
#include <vector>

#include "ElfImageCheck.h"

namespace {

// The folders the dynamic loader searches for the program's libraries.
std::vector<std::string> LoaderSearchPath() {
    std::vector<std::string> folders;
    void* self = dlopen(nullptr, RTLD_LAZY);
    if (!self) return folders;
    Dl_serinfo sizes;
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &sizes) == 0 && sizes.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<unsigned char> buffer(sizes.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        if (dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    dlclose(self);
    return folders;
}

std::string FindLibrary(const char* name) {
    if (std::strchr(name, '/')) return name;
    for (const std::string& folder : LoaderSearchPath()) {
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        path += name;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return {};
}

QImage ImageFrom(std::span<const uint8_t> bytes) {
    QImage image;
    if (!bytes.empty()) image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return image;
}

}  // namespace

ResourceLibrary::~ResourceLibrary() {
    if (handle_) dlclose(handle_);
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::Load(const char* name) {
    const std::string path = FindLibrary(name);
    if (path.empty() || !IsWholeElfObject(path.c_str())) return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    std::unique_ptr<ResourceLibrary> library(new ResourceLibrary);
    library->handle_ = handle;
    library->path_ = path;
    // The symbol's own size bounds the table: no byte past it is read.
    void* table = dlsym(handle, kResourceTableSymbol);
    Dl_info info{};
    void* entry = nullptr;
    const bool found = table && dladdr1(table, &info, &entry, RTLD_DL_SYMENT) && entry;
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    if (!found ||
        symbol->st_size == 0 ||
        !library->table_.Parse({static_cast<const uint8_t*>(table), symbol->st_size}))
        return nullptr;
    return library;
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::FromTable(std::span<const uint8_t> bytes) {
    std::unique_ptr<ResourceLibrary> library(new ResourceLibrary);
    if (!library->table_.Parse(bytes)) return nullptr;
    return library;
}

std::optional<QString> ResourceLibrary::LoadString(uint32_t id) const {
    if (!table_.Contains(ResourceKind::String, id)) return std::nullopt;
    const auto bytes = Find(ResourceKind::String, id);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::optional<DialogTemplate> ResourceLibrary::LoadDialog(uint32_t id) const {
    DialogTemplate dialog;
    if (!DecodeDialog(Find(ResourceKind::Dialog, id), &dialog)) return std::nullopt;
    return dialog;
}

std::optional<std::vector<MenuItemTemplate>> ResourceLibrary::LoadMenu(uint32_t id) const {
    std::vector<MenuItemTemplate> menu;
    if (!table_.Contains(ResourceKind::Menu, id) || !DecodeMenu(Find(ResourceKind::Menu, id), &menu))
        return std::nullopt;
    return menu;
}

std::optional<std::vector<AcceleratorTemplate>> ResourceLibrary::LoadAccelerators(uint32_t id) const {
    std::vector<AcceleratorTemplate> table;
    if (!table_.Contains(ResourceKind::Accelerator, id) ||
        !DecodeAccelerators(Find(ResourceKind::Accelerator, id), &table))
        return std::nullopt;
    return table;
}

std::optional<ToolBarTemplate> ResourceLibrary::LoadToolBar(uint32_t id) const {
    ToolBarTemplate toolbar;
    if (!DecodeToolBar(Find(ResourceKind::ToolBar, id), &toolbar)) return std::nullopt;
    return toolbar;
}

std::optional<std::vector<VersionValue>> ResourceLibrary::LoadVersion(uint32_t id) const {
    std::vector<VersionValue> values;
    if (!table_.Contains(ResourceKind::Version, id) || !DecodeVersion(Find(ResourceKind::Version, id), &values))
        return std::nullopt;
    return values;
}

QImage ResourceLibrary::LoadBitmap(uint32_t id) const {
    return ImageFrom(Find(ResourceKind::Bitmap, id));
}

QIcon ResourceLibrary::LoadIcon(uint32_t id) const {
    const QImage image = ImageFrom(Find(ResourceKind::Icon, id));
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

std::optional<QCursor> ResourceLibrary::LoadCursor(uint32_t id) const {
    uint16_t x = 0, y = 0;
    std::span<const uint8_t> picture;
    if (!DecodeCursor(Find(ResourceKind::Cursor, id), &x, &y, &picture)) return std::nullopt;
    const QImage image = ImageFrom(picture);
    if (image.isNull()) return std::nullopt;
    return QCursor(QPixmap::fromImage(image), x, y);
}

QByteArray ResourceLibrary::LoadAnimation(uint32_t id) const {
    const auto bytes = Find(ResourceKind::Animation, id);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
