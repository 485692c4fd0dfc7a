/*
 * Keeps the two borrowed resource tables and builds texts from the first. A library set here must
 * outlive its use, as only the pointer is stored.
 */
#include "AfxResources.h"

#include "ResourceLibrary.h"

namespace {
const ResourceLibrary* g_resources = nullptr;
const ResourceLibrary* g_instance = nullptr;
}  // namespace

void AfxSetResourceHandle(const ResourceLibrary* library) {
    g_resources = library;
}
const ResourceLibrary* AfxGetResourceHandle() {
    return g_resources;
}
void AfxSetInstanceHandle(const ResourceLibrary* program) {
    g_instance = program;
}
const ResourceLibrary* AfxGetInstanceHandle() {
    return g_instance;
}

QString AfxLoadString(UINT nID) {
    // Before a library is set, each string is empty.
    if (!g_resources) return {};
    return g_resources->LoadString(nID).value_or(QString());
}

std::string AfxSubstituteArguments(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size();) {
        size_t length = 0;
        if (format.compare(i, 2, "%s") == 0 || format.compare(i, 2, "%d") == 0) length = 2;
        else if (format.compare(i, 3, "%ld") == 0) length = 3;
        // Inserted arguments are not scanned again. "%s of %d" with the single argument "3" gives
        // "3 of %d", and "%%s" gives "%3", as "%%" is no escape.
        if (length && next < args.size()) {
            out += args[next++];
            i += length;
        } else {
            out += format[i++];
        }
    }
    return out;
}

QString AfxFormatString(UINT nID, const std::vector<std::string>& args) {
    return QString::fromStdString(AfxSubstituteArguments(AfxLoadString(nID).toStdString(), args));
}
