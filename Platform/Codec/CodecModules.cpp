/*
 * Keeps the table of loaded driver modules and the set of codecs open on them, and calls each
 * driver's entry point in the order the protocol needs. An open finds or loads the module and
 * sends DRV_OPEN; the driver's nonzero answer becomes the id passed with the codec's later
 * messages. The module's count of opens decides when it is disabled, freed and unloaded. One lock
 * covers both tables through load, open and close, but is released before an ordinary message
 * reaches the driver.
 */
#include "CodecModules.h"

#include <dlfcn.h>

#include <list>
#include <mutex>
#include <set>

// The address of this record is the handle the driver receives, so a record must not move while
// its module is loaded. `opens` is still 0 between loading and the first accepted open.
struct DriverModule {
    std::string path;
    void* library = nullptr;
    DRIVERPROC proc = nullptr;
    int opens = 0;
};

// `module` is borrowed from the module list and stays valid because the codec is counted in its
// `opens`. `driverId` is what the driver answered to DRV_OPEN.
struct CodecInstance {
    DriverModule* module;
    DWORD_PTR driverId;
    std::string file;
};

namespace {

// Guards the module list and the open codecs; recursive, as a driver may
// open other codecs while it answers a message.
std::recursive_mutex& TableLock() {
    static std::recursive_mutex lock;
    return lock;
}

// A list, since its elements keep their addresses when others are added or removed; a vector could
// move them and break the handles.
std::list<DriverModule>& Modules() {
    static std::list<DriverModule> modules;
    return modules;
}

// Handles are looked up here by address before they are used, so a closed one is refused without
// reading its deleted record.
std::set<HIC>& OpenCodecs() {
    static std::set<HIC> codecs;
    return codecs;
}

HDRVR HandleOf(DriverModule& module) {
    return reinterpret_cast<HDRVR>(&module);
}

// Call with the lock held and no codec left on the module. The entry point lives in the library,
// so both messages must go out before dlclose; `module` is gone on return.
void Unload(DriverModule& module) {
    module.proc(0, HandleOf(module), DRV_DISABLE, 0, 0);
    module.proc(0, HandleOf(module), DRV_FREE, 0, 0);
    dlclose(module.library);
    Modules().remove_if([&](const DriverModule& m) { return &m == &module; });
}

// Call with the lock held. A module just loaded has no opens yet, so a caller that then fails to
// open a codec has to unload it.
DriverModule* Load(const std::string& path) {
    for (DriverModule& module : Modules()) {
        if (module.path == path) {
            return &module;
        }
    }
    // A full path: the library search path is never consulted.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes a module with unresolved functions fail here and not in the middle of a call.
    // RTLD_LOCAL keeps its symbols out of the lookup for other modules, which export the same
    // DriverProc name.
    if (library == nullptr) {
        return nullptr;
    }
    auto proc = reinterpret_cast<DRIVERPROC>(dlsym(library, "DriverProc"));
    if (proc == nullptr) {
        dlclose(library);
        return nullptr;
    }
    // The record is listed before DRV_LOAD is sent, because its final address is the handle passed
    // with that message.
    DriverModule& module = Modules().emplace_back();
    module.path = path;
    module.library = library;
    module.proc = proc;
    // A module that refuses DRV_LOAD is dropped without DRV_DISABLE or DRV_FREE.
    if (proc(0, HandleOf(module), DRV_LOAD, 0, 0) == 0) {
        dlclose(library);
        Modules().remove_if([&](const DriverModule& m) { return &m == &module; });
        return nullptr;
    }
    proc(0, HandleOf(module), DRV_ENABLE, 0, 0);
    return &module;
}

}  // namespace

HIC OpenCodec(const std::string& path, const std::string& file, DWORD fccType, DWORD fccHandler,
              UINT mode) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    DriverModule* module = Load(path);
    if (module == nullptr) {
        return nullptr;
    }
    ICOPEN open = {};
    open.dwSize = sizeof open;
    open.fccType = fccType;
    open.fccHandler = fccHandler;
    open.dwVersion = ICVERSION;
    open.dwFlags = mode;
    open.dwError = ICERR_OK;
    LRESULT id = module->proc(0, HandleOf(*module), DRV_OPEN, 0, reinterpret_cast<LPARAM>(&open));
    // A refused open unloads the module only if no other codec uses it, which undoes a load made
    // just for this open.
    if (id == 0) {
        if (module->opens == 0) {
            Unload(*module);
        }
        return nullptr;
    }
    ++module->opens;
    HIC codec = new CodecInstance{module, static_cast<DWORD_PTR>(id), file};
    OpenCodecs().insert(codec);
    return codec;
}

LRESULT CloseCodec(HIC codec) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    // The handle leaves the set before the driver hears DRV_CLOSE, so it is already refused if the
    // driver uses it again while answering.
    if (OpenCodecs().erase(codec) == 0) {
        return ICERR_BADHANDLE;
    }
    DriverModule& module = *codec->module;
    module.proc(codec->driverId, HandleOf(module), DRV_CLOSE, 0, 0);
    delete codec;
    if (--module.opens == 0) {
        Unload(module);
    }
    return ICERR_OK;
}

LRESULT SendCodecMessage(HIC codec, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
    DRIVERPROC proc = nullptr;
    DWORD_PTR id = 0;
    HDRVR handle = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(TableLock());
        if (OpenCodecs().count(codec) == 0) {
            return ICERR_BADHANDLE;
        }
        // These copies are all the call below needs, so it does not touch the tables once the lock
        // is released.
        proc = codec->module->proc;
        id = codec->driverId;
        handle = HandleOf(*codec->module);
    }
    // Outside the lock: codecs on other threads decode at the same time.
    return proc(id, handle, message, static_cast<LPARAM>(param1), static_cast<LPARAM>(param2));
}

std::string CodecDriverFile(HIC codec) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    return OpenCodecs().count(codec) != 0 ? codec->file : std::string();
}
