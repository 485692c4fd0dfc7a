/*
 * Keeps the keys and values of a hive in memory and finds them by name. Children are held sorted
 * by CompareNames, so AddChild can search by halves, while values stay in the order they were made
 * and are found through an index of folded names. Both lookups fold ASCII letters with the same
 * function, so they agree on which names are equal. FindKey and MakeKey walk a path from the root
 * one child at a time.
 */
#include "HiveTree.h"

#include <algorithm>

namespace {

// Independent of the locale. Bytes of multi-byte UTF-8 characters are outside a to z and pass
// unchanged.
char Fold(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = Fold(c);
    }
    return folded;
}

}  // namespace

// Compares folded bytes as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
// signed. When one name begins the other, the shorter comes first: "ab" before "ABC".
int CompareNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(Fold(a[i]));
        unsigned char y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool NamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNames(a, b) == 0;
}

HiveKey* HiveKey::Child(std::string_view childName) const {
    for (const auto& child : children) {
        if (NamesEqual(child->name, childName)) {
            return child.get();
        }
    }
    return nullptr;
}

HiveKey& HiveKey::AddChild(std::string_view childName, bool* created) {
    auto at = std::lower_bound(children.begin(), children.end(), childName,
                               [](const std::unique_ptr<HiveKey>& child, std::string_view name) {
                                   return CompareNames(child->name, name) < 0;
                               });
    // lower_bound gives the first child not before the name, which is either the key itself or the
    // place where a new one keeps the order.
    bool found = at != children.end() && NamesEqual((*at)->name, childName);
    if (created != nullptr) {
        *created = !found;
    }
    if (found) {
        return **at;
    }
    auto key = std::make_unique<HiveKey>();
    key->name = childName;
    // Inserting moves only the owning pointers, so references to the other children stay good.
    return **children.insert(at, std::move(key));
}

bool HiveKey::RemoveChild(std::string_view childName) {
    auto at = std::find_if(children.begin(), children.end(),
                           [&](const auto& child) { return NamesEqual(child->name, childName); });
    if (at == children.end()) {
        return false;
    }
    // The child owns its own children, so the whole branch goes with it.
    children.erase(at);
    return true;
}

const HiveValue* HiveKey::Value(std::string_view valueName) const {
    auto at = valueIndex_.find(Folded(valueName));
    // The pointer leads into `values` and holds only until a value is added or removed.
    return at != valueIndex_.end() ? &values[at->second] : nullptr;
}

void HiveKey::SetValue(std::string_view valueName, DWORD type, std::vector<BYTE> data) {
    // An existing value keeps its place and the case of its name.
    auto [at, added] = valueIndex_.try_emplace(Folded(valueName), values.size());
    // try_emplace has recorded the size before the push, which is the index the new value gets.
    if (added) {
        values.push_back({std::string(valueName), type, std::move(data)});
    } else {
        values[at->second].type = type;
        values[at->second].data = std::move(data);
    }
}

bool HiveKey::RemoveValue(std::string_view valueName) {
    auto at = valueIndex_.find(Folded(valueName));
    if (at == valueIndex_.end()) {
        return false;
    }
    // Read before the entry is erased, as `at` is not valid afterwards.
    size_t index = at->second;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
    valueIndex_.erase(at);
    // The values behind the gap moved down by one, so their indexes must follow. Removing b from
    // a, b, c turns c's index from 2 into 1; left at 2 it would point past the end.
    for (auto& entry : valueIndex_) {
        if (entry.second > index) {
            --entry.second;
        }
    }
    return true;
}

HiveKey* FindKey(HiveKey& root, const KeyPath& path) {
    HiveKey* key = &root;
    // An empty path gives the root itself.
    for (const std::string& name : path) {
        key = key->Child(name);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

HiveKey& MakeKey(HiveKey& root, const KeyPath& path, bool* created) {
    HiveKey* key = &root;
    bool made = false;
    for (const std::string& name : path) {
        bool step = false;
        key = &key->AddChild(name, &step);
        // One new key on the way is enough to report the path as created.
        made = made || step;
    }
    if (created != nullptr) {
        *created = made;
    }
    return *key;
}
