// A hive file's text. What is read is written out again, and that text must
// read back to the same hive: the store rewrites its files this way.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "HiveText.h"

PV_FUZZ_TARGET(data, size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    HiveKey root;
    if (!ParseHiveText(text, "HKEY_CURRENT_USER", root)) {
        return;
    }
    std::string written = FormatHiveText(root, "HKEY_CURRENT_USER");
    HiveKey again;
    if (!ParseHiveText(written, "HKEY_CURRENT_USER", again)) {
        FuzzFinding("a hive's own text does not read back");
    }
    if (FormatHiveText(again, "HKEY_CURRENT_USER") != written) {
        FuzzFinding("a hive's own text reads back as another hive");
    }
}
