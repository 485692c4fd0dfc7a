/*
 * Finds a resource library, checks it, loads it and turns entries of its table into Qt objects or
 * decoded templates. Load resolves the name, tests the file before the dynamic loader maps it,
 * then parses the exported table; FromTable goes straight to parsing. The table's views point into
 * the mapped library or the caller's bytes, so spans from Find are valid only while those last.
 * The loaders decode afresh on each call and return values of their own.
 */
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
    // A null name gives a handle for the main program, whose search path is the one wanted.
    void* self = dlopen(nullptr, RTLD_LAZY);
    if (!self) return folders;
    Dl_serinfo sizes;
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &sizes) == 0 && sizes.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<unsigned char> buffer(sizes.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        // The size is asked for twice: first to learn how large a buffer to make, then to fill in
        // the size and count inside that buffer, which RTLD_DI_SERINFO requires. The names point
        // into the buffer, so they are copied out as strings.
        if (dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    dlclose(self);
    return folders;
}

// A name with a slash is returned as it is, without a look at the disk. Otherwise the first folder
// holding a regular file of that name wins, and an empty result means none did.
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

// Gives a null image for empty bytes and for bytes Qt cannot decode; the format is recognized from
// the content.
QImage ImageFrom(std::span<const uint8_t> bytes) {
    QImage image;
    if (!bytes.empty()) image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return image;
}

// A record of the table through its decoder; nothing when it is missing or damaged.
template <class T, class Decoder>
std::optional<T> DecodeFound(const ResourceTable& table, ResourceKind kind, uint32_t id, Decoder decode) {
    T value;
    // Contains is asked first because Find answers an empty span both for a missing resource and
    // for one with no bytes.
    if (!table.Contains(kind, id) || !decode(table.Find(kind, id), &value)) return std::nullopt;
    return value;
}

}  // namespace

// Unmaps the library, and with it the bytes behind every span the table gave out. The handle is
// null for a table from FromTable.
ResourceLibrary::~ResourceLibrary() {
    if (handle_) dlclose(handle_);
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::Load(const char* name) {
    const std::string path = FindLibrary(name);
    // Must come before dlopen, since the loader would already touch the pages of a truncated file.
    if (path.empty() || !IsWholeElfObject(path.c_str())) return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    std::unique_ptr<ResourceLibrary> library(new ResourceLibrary);
    // Stored at once, so that the destructor closes the library on the failing return below.
    library->handle_ = handle;
    library->path_ = path;
    // The symbol's own size bounds the table: no byte past it is read.
    void* table = dlsym(handle, kResourceTableSymbol);
    Dl_info info{};
    void* entry = nullptr;
    // dlsym gives only an address; dladdr1 also finds the symbol's ELF entry, whose st_size is the
    // length of the exported array.
    const bool found = table && dladdr1(table, &info, &entry, RTLD_DL_SYMENT) && entry;
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    if (!found ||
        symbol->st_size == 0 ||
        !library->table_.Parse({static_cast<const uint8_t*>(table), symbol->st_size}))
        return nullptr;
    return library;
}

// Leaves the path empty and the handle null.
std::unique_ptr<ResourceLibrary> ResourceLibrary::FromTable(std::span<const uint8_t> bytes) {
    std::unique_ptr<ResourceLibrary> library(new ResourceLibrary);
    if (!library->table_.Parse(bytes)) return nullptr;
    return library;
}

// A stored string of no bytes gives an empty QString, while a missing id gives nothing.
std::optional<QString> ResourceLibrary::LoadString(uint32_t id) const {
    if (!table_.Contains(ResourceKind::String, id)) return std::nullopt;
    const auto bytes = Find(ResourceKind::String, id);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::optional<DialogTemplate> ResourceLibrary::LoadDialog(uint32_t id) const {
    return DecodeFound<DialogTemplate>(table_, ResourceKind::Dialog, id, DecodeDialog);
}

std::optional<std::vector<MenuItemTemplate>> ResourceLibrary::LoadMenu(uint32_t id) const {
    return DecodeFound<std::vector<MenuItemTemplate>>(table_, ResourceKind::Menu, id, DecodeMenu);
}

std::optional<std::vector<AcceleratorTemplate>> ResourceLibrary::LoadAccelerators(uint32_t id) const {
    return DecodeFound<std::vector<AcceleratorTemplate>>(table_, ResourceKind::Accelerator, id,
                                                         DecodeAccelerators);
}

std::optional<ToolBarTemplate> ResourceLibrary::LoadToolBar(uint32_t id) const {
    return DecodeFound<ToolBarTemplate>(table_, ResourceKind::ToolBar, id, DecodeToolBar);
}

std::optional<std::vector<VersionValue>> ResourceLibrary::LoadVersion(uint32_t id) const {
    return DecodeFound<std::vector<VersionValue>>(table_, ResourceKind::Version, id, DecodeVersion);
}

QImage ResourceLibrary::LoadBitmap(uint32_t id) const {
    return ImageFrom(Find(ResourceKind::Bitmap, id));
}

// Goes through QPixmap, so a QGuiApplication must exist, as for LoadCursor.
QIcon ResourceLibrary::LoadIcon(uint32_t id) const {
    const QImage image = ImageFrom(Find(ResourceKind::Icon, id));
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

std::optional<QCursor> ResourceLibrary::LoadCursor(uint32_t id) const {
    uint16_t x = 0, y = 0;
    std::span<const uint8_t> picture;
    // A missing cursor needs no test of its own: its empty span fails at the first hot spot field.
    if (!DecodeCursor(Find(ResourceKind::Cursor, id), &x, &y, &picture)) return std::nullopt;
    const QImage image = ImageFrom(picture);
    if (image.isNull()) return std::nullopt;
    return QCursor(QPixmap::fromImage(image), x, y);
}

// The constructor copies the bytes, so the result may outlive the library. A missing resource
// gives an empty array.
QByteArray ResourceLibrary::LoadAnimation(uint32_t id) const {
    const auto bytes = Find(ResourceKind::Animation, id);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
