// Window classes made by name: a class that declares DECLARE_DYNCREATE and
// defines IMPLEMENT_DYNCREATE registers a factory under its name, so a
// container (a splitter making its panes) can create it from
// RUNTIME_CLASS(name) or from the name alone.
//
//   class CMyView : public CView { DECLARE_DYNCREATE(CMyView) ... };
//   IMPLEMENT_DYNCREATE(CMyView, CView)
//   std::unique_ptr<CWnd> wnd = RUNTIME_CLASS(CMyView)->CreateObject();
#pragma once

#include <memory>
#include <string_view>

#include "AfxTypes.h"

class CWnd;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CWnd* (*m_pfnCreateObject)();        // none for a class that cannot be made
    const CRuntimeClass* (*m_pfnGetBaseClass)();  // none at the root

    // A new object of this class, or none when the class has no factory.
    std::unique_ptr<CWnd> CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    const CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }

    // The class registered under `name`, or none.
    static const CRuntimeClass* FromName(std::string_view name);
    // Adds a class to the name registry (IMPLEMENT_DYNCREATE does it at
    // start-up); a second class of the same name is refused.
    static bool Register(const CRuntimeClass* pClass);
};

#define RUNTIME_CLASS(theClass) (theClass::GetThisClass())

// A class known by its runtime class, without a factory.
#define DECLARE_DYNAMIC(theClass)                         \
public:                                                   \
    static const CRuntimeClass* GetThisClass();           \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
    DECLARE_DYNAMIC(theClass)       \
    static CWnd* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, factory)                                     \
    const CRuntimeClass* theClass::GetThisClass() {                                                 \
        static const CRuntimeClass runtimeClass{#theClass, factory, &baseClass::GetThisClass};      \
        return &runtimeClass;                                                                        \
    }                                                                                                \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return GetThisClass(); }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                                     \
    CWnd* theClass::CreateObject() { return new theClass; }                                         \
    AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, &theClass::CreateObject)                        \
    [[maybe_unused]] static const bool afxRegistered_##theClass = CRuntimeClass::Register(RUNTIME_CLASS(theClass));
