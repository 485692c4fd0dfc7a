/*
 * Implements the registry calls on top of the hive files. A handle holds only a hive, a path and
 * rights, so each call that needs the tree reads it from disk and looks the path up again; changes
 * by other processes show at once, and a handle can outlive its key. Reading calls go through
 * ReadKey, and changes run as callbacks inside ChangeHive. The process shares one set of open
 * handles, guarded by one mutex, which is consulted before a handle is dereferenced.
 */
#include "Registry.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "HiveStore.h"
#include "HiveText.h"

// An open key: the hive, the path below the hive's root and the rights it was
// opened with.
struct RegKey {
    Hive hive;
    // Names and not a pointer, since the tree a call reads is gone when the call returns.
    KeyPath path;
    REGSAM access;
    // Such a key may be missing from the hive: it then reads as empty and is made by the first
    // change.
    bool predefined;
};

namespace {

// The rights that change a key (set value, create sub key, create link,
// delete, write DAC, write owner).
constexpr REGSAM kWriteRights = 0x000D0026;

// Made on first use, so it is ready even for calls from other static initializers.
std::mutex& HandleLock() {
    static std::mutex lock;
    return lock;
}

// Touch only with HandleLock() held.
std::set<HKEY>& OpenHandles() {
    static std::set<HKEY> handles;
    return handles;
}

// A copy of the key a handle stands for; false for a handle that is not open.
bool Resolve(HKEY key, RegKey& out) {
    if (key == HKEY_CURRENT_USER) {
        out = {Hive::User, {}, KEY_ALL_ACCESS, true};
    } else if (key == HKEY_LOCAL_MACHINE) {
        out = {Hive::Machine, {}, KEY_ALL_ACCESS, true};
    } else if (key == HKEY_CLASSES_ROOT) {
        // Not a hive of its own, but a fixed path inside the machine hive.
        out = {Hive::Machine, {"SOFTWARE", "Classes"}, KEY_ALL_ACCESS, true};
    } else {
        std::lock_guard<std::mutex> guard(HandleLock());
        // The pointer is looked up before it is followed, so a closed or made-up handle is refused
        // without reading its memory. Copying under the lock keeps another thread's RegCloseKey
        // from freeing the key midway.
        if (OpenHandles().count(key) == 0) {
            return false;
        }
        out = *key;
    }
    return true;
}

HKEY NewHandle(const RegKey& key) {
    HKEY handle = new RegKey(key);
    std::lock_guard<std::mutex> guard(HandleLock());
    OpenHandles().insert(handle);
    return handle;
}

// "a\b\c" (a trailing backslash allowed) into its names.
LONG SplitPath(LPCSTR subKey, KeyPath& out) {
    out.clear();
    // No sub key means the open key itself, shown by an empty list.
    if (subKey == nullptr || subKey[0] == '\0') {
        return ERROR_SUCCESS;
    }
    std::string_view rest(subKey);
    // Only one trailing backslash is dropped. "a\b\" gives a and b, but with two at the end an
    // empty name remains and the path is refused, as is a lone "\".
    if (rest.back() == '\\') {
        rest.remove_suffix(1);
    }
    for (;;) {
        size_t slash = rest.find('\\');
        std::string_view name = rest.substr(0, slash);
        if (!IsStorableName(name, true)) {
            return ERROR_BAD_PATHNAME;
        }
        out.emplace_back(name);
        if (slash == std::string_view::npos) {
            return ERROR_SUCCESS;
        }
        rest.remove_prefix(slash + 1);
    }
}

KeyPath Join(const KeyPath& base, const KeyPath& sub) {
    KeyPath path = base;
    path.insert(path.end(), sub.begin(), sub.end());
    return path;
}

// The key a handle stands for in a freshly read hive. A predefined key that
// is not there yet (HKEY_CLASSES_ROOT before anything is registered) reads
// as empty; any other open key that is gone is ERROR_KEY_DELETED.
LONG KeyOf(const RegKey& handle, HiveKey& root, const HiveKey*& key) {
    // Static, because the caller uses the pointer after this function has returned.
    static const HiveKey kEmpty;
    key = FindKey(root, handle.path);
    if (key == nullptr) {
        if (!handle.predefined) {
            return ERROR_KEY_DELETED;
        }
        key = &kEmpty;
    }
    return ERROR_SUCCESS;
}

// As KeyOf, for a change: a predefined key is made when missing.
LONG KeyToChange(const RegKey& handle, HiveKey& root, HiveKey*& key) {
    // An ordinary key that was deleted is not brought back by a stale handle; the caller gets
    // ERROR_KEY_DELETED.
    key = handle.predefined ? &MakeKey(root, handle.path) : FindKey(root, handle.path);
    return key != nullptr ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Reads the hive of an open handle and finds its key.
LONG ReadKey(HKEY handle, REGSAM needed, HiveKey& root, const HiveKey*& key) {
    RegKey open;
    if (!Resolve(handle, open)) {
        return ERROR_INVALID_HANDLE;
    }
    // All the needed rights must be present, not just one of them.
    if ((open.access & needed) != needed) {
        return ERROR_ACCESS_DENIED;
    }
    LONG result = ReadHive(open.hive, root);
    // `key` points into the caller's `root` (or to the shared empty key), so `root` must live as
    // long as `key` is used.
    return result == ERROR_SUCCESS ? KeyOf(open, root, key) : result;
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A value's type and bytes into the caller's buffer, a string with its NUL.
LONG CopyValue(const HiveValue& value, DWORD* type, BYTE* data, DWORD* size) {
    // The stored bytes stay as they were set; the missing NUL is added only to the copy. A REG_SZ
    // of the three bytes "abc" is reported and copied as 4 bytes.
    bool addNul = IsStringType(value.type) && (value.data.empty() || value.data.back() != 0);
    DWORD needed = static_cast<DWORD>(value.data.size() + (addNul ? 1 : 0));
    if (type != nullptr) {
        *type = value.type;
    }
    // Without a buffer this is a query for the type and size, and succeeds.
    if (data == nullptr) {
        if (size != nullptr) {
            *size = needed;
        }
        return ERROR_SUCCESS;
    }
    // With a buffer `size` must not be null; the callers check that first. Too small a buffer gets
    // the size it needs and no data.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data(), which memcpy must not be given.
    if (!value.data.empty()) {
        memcpy(data, value.data.data(), value.data.size());
    }
    if (addNul) {
        data[value.data.size()] = 0;
    }
    *size = needed;
    return ERROR_SUCCESS;
}

// A name into the caller's buffer of *size bytes.
LONG CopyName(const std::string& name, LPSTR out, DWORD* size) {
    // The size counts the NUL going in and when the buffer is too small, but not on success. "Key"
    // needs 4 bytes and reports 3.
    if (*size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    memcpy(out, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The open key a handle stands for and the names of a sub key below it.
LONG ResolveSubKey(HKEY key, LPCSTR subKey, RegKey& open, KeyPath& sub) {
    if (!Resolve(key, open)) {
        return ERROR_INVALID_HANDLE;
    }
    LONG result = SplitPath(subKey, sub);
    // ParseSection refuses deeper paths, so a deeper key, once written, would make the whole hive
    // read as corrupt.
    if (result == ERROR_SUCCESS && open.path.size() + sub.size() > kMaxKeyDepth) {
        return ERROR_BAD_PATHNAME;
    }
    return result;
}

// A new handle on `path`, unless its rights would change a hive that the
// user cannot write. A handle on a predefined key itself behaves as that key.
LONG HandOut(const RegKey& open, const KeyPath& path, REGSAM access, PHKEY result) {
    // Refusing here lets a caller learn at open time that it cannot write. Rights that only read
    // skip the test.
    if ((access & kWriteRights) != 0 && !CanWriteHive(open.hive)) {
        return ERROR_ACCESS_DENIED;
    }
    *result = NewHandle({open.hive, path, access, open.predefined && path == open.path});
    return ERROR_SUCCESS;
}

// Changes the values of an open key opened with the right to.
LONG ChangeValues(HKEY key, const std::function<LONG(HiveKey& target, bool& changed)>& change) {
    RegKey open;
    if (!Resolve(key, open)) {
        return ERROR_INVALID_HANDLE;
    }
    // The right is judged by what the handle was opened with, before any lock is taken.
    if ((open.access & KEY_SET_VALUE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    // ChangeHive runs the callback before it returns, so capturing locals by reference is sound.
    return ChangeHive(open.hive, [&](HiveKey& root, bool& changed) {
        HiveKey* target = nullptr;
        LONG error = KeyToChange(open, root, target);
        return error == ERROR_SUCCESS ? change(*target, changed) : error;
    });
}

// The common part of the two deletes: `keepWithChildren` refuses a key that
// has sub keys.
LONG DeleteKey(HKEY key, LPCSTR subKey, bool keepWithChildren) {
    RegKey open;
    KeyPath sub;
    LONG result = ResolveSubKey(key, subKey, open, sub);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    KeyPath path = Join(open.path, sub);
    // HKEY_CLASSES_ROOT has a path that is not empty, so the flag is tested too. An ordinary
    // handle with no sub key may delete its own key.
    if (path.empty() || (open.predefined && sub.empty())) {
        return ERROR_ACCESS_DENIED;  // a root stays
    }
    return ChangeHive(open.hive, [&](HiveKey& root, bool& changed) {
        // Tells a handle whose own key is gone from a sub key that was not found. A predefined key
        // that is missing ends as ERROR_FILE_NOT_FOUND below.
        if (!open.predefined && FindKey(root, open.path) == nullptr) {
            return ERROR_KEY_DELETED;
        }
        // Removal works on the parent: Software\Key is split into the parent "Software" and the
        // child "Key".
        std::string name = path.back();
        path.pop_back();
        HiveKey* parent = FindKey(root, path);
        HiveKey* target = parent != nullptr ? parent->Child(name) : nullptr;
        if (target == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (keepWithChildren && !target->children.empty()) {
            return ERROR_ACCESS_DENIED;
        }
        // Takes the whole branch. Handles still open on these keys stay valid as handles, but get
        // ERROR_KEY_DELETED while the key is gone.
        parent->RemoveChild(name);
        changed = true;
        return ERROR_SUCCESS;
    });
}

}  // namespace

// Never makes a key. The result is cleared before the other checks, so a failed call leaves a null
// handle.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    RegKey open;
    KeyPath sub;
    LONG error = ResolveSubKey(key, subKey, open, sub);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    HiveKey root;
    const HiveKey* base = nullptr;
    error = ReadHive(open.hive, root);
    if (error == ERROR_SUCCESS) {
        // Fails when the handle's own key has been deleted, even if a sub key is asked for.
        error = KeyOf(open, root, base);
    }
    if (error != ERROR_SUCCESS) {
        return error;
    }
    KeyPath path = Join(open.path, sub);
    // Without a sub key KeyOf has already decided; searching again would refuse a predefined key
    // that is not in the hive yet.
    if (!sub.empty() && FindKey(root, path) == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    return HandOut(open, path, access, result);
}

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*className*/,
                    DWORD /*options*/, REGSAM access, const void* /*security*/, PHKEY result,
                    DWORD* disposition) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    RegKey open;
    KeyPath sub;
    LONG error = ResolveSubKey(key, subKey, open, sub);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    KeyPath path = Join(open.path, sub);
    HiveKey root;
    // A first look without the lock: opening a key that exists neither locks nor writes the hive.
    error = ReadHive(open.hive, root);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    bool created = false;
    if (FindKey(root, path) == nullptr) {
        // The right to create is asked of the parent handle, and only when something has to be
        // made.
        if ((open.access & KEY_CREATE_SUB_KEY) == 0) {
            return ERROR_ACCESS_DENIED;
        }
        error = ChangeHive(open.hive, [&](HiveKey& fresh, bool& changed) {
            HiveKey* base = nullptr;
            LONG found = KeyToChange(open, fresh, base);
            if (found == ERROR_SUCCESS) {
                MakeKey(*base, sub, &created);
                // Another process may have made the key since the first look. MakeKey then reports
                // false, the file is not rewritten, and the disposition says the key was opened.
                changed = created;
            }
            return found;
        });
        if (error != ERROR_SUCCESS) {
            return error;
        }
    }
    error = HandOut(open, path, access, result);
    if (error == ERROR_SUCCESS && disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return error;
}

LONG RegCloseKey(HKEY key) {
    // Predefined keys are never allocated, so there is nothing to free and they stay usable.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) {
        return ERROR_SUCCESS;
    }
    {
        std::lock_guard<std::mutex> guard(HandleLock());
        // If two threads close the same handle, only one erase succeeds, so the key is deleted
        // once. After the erase Resolve no longer finds it, and the delete can run outside the
        // lock.
        if (OpenHandles().erase(key) == 0) {
            return ERROR_INVALID_HANDLE;
        }
    }
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size) {
    if (reserved != nullptr || (data != nullptr && size == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    HiveKey root;
    const HiveKey* found = nullptr;
    LONG error = ReadKey(key, KEY_QUERY_VALUE, root, found);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    // A null name means the default value, which is stored under the empty name.
    const HiveValue* value = found->Value(name != nullptr ? name : "");
    return value != nullptr ? CopyValue(*value, type, data, size) : ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                   DWORD size) {
    std::string valueName = name != nullptr ? name : "";
    // The name is checked before anything is written, as a control character in it would make a
    // file that does not parse. An empty name is allowed here.
    if ((data == nullptr && size > 0) || !IsStorableName(valueName, false)) {
        return ERROR_INVALID_PARAMETER;
    }
    // Kept exactly as given, even a string without its NUL; CopyValue supplies that when reading.
    std::vector<BYTE> bytes(data, data + size);
    return ChangeValues(key, [&](HiveKey& target, bool& changed) {
        target.SetValue(valueName, type, bytes);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, LPCSTR name) {
    std::string valueName = name != nullptr ? name : "";
    return ChangeValues(key, [&](HiveKey& target, bool& changed) {
        // A value that is not there leaves `changed` false and returns an error, so the file is
        // not written.
        changed = target.RemoveValue(valueName);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
    // Refuses a key that still has sub keys.
    return DeleteKey(key, subKey, true);
}

LONG SHDeleteKey(HKEY key, LPCSTR subKey) {
    // Removes the key with everything below it.
    return DeleteKey(key, subKey, false);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved,
                  LPSTR className, DWORD* classSize, FILETIME* lastWriteTime) {
    if (name == nullptr || nameSize == nullptr || reserved != nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    HiveKey root;
    const HiveKey* found = nullptr;
    LONG error = ReadKey(key, KEY_ENUMERATE_SUB_KEYS, root, found);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    // The index counts in name order in the hive as it is now. If the key at 0 is deleted between
    // calls, the one at 1 moves to 0, so a loop that deletes should keep asking for 0.
    if (index >= found->children.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    // Hives hold no class names or write times, so these outputs are filled with an empty string
    // and zeros.
    if (className != nullptr && classSize != nullptr && *classSize > 0) {
        className[0] = '\0';
    }
    if (classSize != nullptr) {
        *classSize = 0;
    }
    if (lastWriteTime != nullptr) {
        *lastWriteTime = {0, 0};
    }
    return CopyName(found->children[index]->name, name, nameSize);
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved,
                  DWORD* type, BYTE* data, DWORD* dataSize) {
    if (name == nullptr || nameSize == nullptr || reserved != nullptr ||
        (data != nullptr && dataSize == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    HiveKey root;
    const HiveKey* found = nullptr;
    LONG error = ReadKey(key, KEY_QUERY_VALUE, root, found);
    if (error != ERROR_SUCCESS) {
        return error;
    }
    // Values are numbered in the order they were made, unlike sub keys; setting an existing value
    // again does not move it.
    if (index >= found->values.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    const HiveValue& value = found->values[index];
    error = CopyName(value.name, name, nameSize);
    // Runs even when the name did not fit, so one call reports both needed sizes. The name's error
    // is returned first.
    LONG dataError = CopyValue(value, type, data, dataSize);
    return error != ERROR_SUCCESS ? error : dataError;
}
