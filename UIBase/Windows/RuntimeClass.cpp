/*
 * Finds window classes by name and walks their base chain; both work on descriptors that the
 * classes keep in static storage, so the registry holds bare pointers.
 */
#include "RuntimeClass.h"

#include <map>
#include <string>

#include "Wnd.h"

namespace {

// A local static is built on first use, so registrations made during start-up find the map ready,
// whatever their order.
std::map<std::string, const CRuntimeClass*, std::less<>>& Registry() {
    static std::map<std::string, const CRuntimeClass*, std::less<>> classes;
    return classes;
}

}  // namespace

std::unique_ptr<CWnd> CRuntimeClass::CreateObject() const {
    return std::unique_ptr<CWnd>(m_pfnCreateObject ? m_pfnCreateObject() : nullptr);
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass()) {
        if (c == pBaseClass) return TRUE;
    }
    return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

bool CRuntimeClass::Register(const CRuntimeClass* pClass) {
    return pClass && Registry().emplace(pClass->m_lpszClassName, pClass).second;
}
