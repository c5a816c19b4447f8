#pragma once
// The root of the framework's classes, with run-time class information and dynamic
// creation.
//
// runtimeClass<T>() is the class record of T (the framework's RUNTIME_CLASS): its name, its
// size, a test for "is an object of T (or derived)" and, when T can be made with a
// public default constructor, CreateObject(). A class that wants GetRuntimeClass() to
// return its own record overrides it with `return runtimeClass<T>();`; document, frame
// and view classes need only be named through runtimeClass<T>() where a template asks
// for them.

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/win32/win32_types.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();              // null: not dynamically creatable
    bool (*m_pfnIsInstance)(const CObject* obj);  // obj is of this class or derived
    const std::type_info* m_pType;

    // A new object of the class, or null when it cannot be made dynamically.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // True when `base` is this class or CObject (the records know no other bases; use
    // CObject::IsKindOf on an object for the full test).
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
  public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const {
        return cls && cls->m_pfnIsInstance && cls->m_pfnIsInstance(this) ? TRUE : FALSE;
    }

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

namespace skyglass::platform {
// A readable class name for a type ("CMainFrame"); kept for the life of the process.
const char* className(const std::type_info& type);
void rememberRuntimeClass(const CRuntimeClass* cls);
}  // namespace skyglass::platform

template <class T>
const CRuntimeClass* runtimeClass() {
    static_assert(std::is_base_of_v<CObject, T>, "runtime classes are for CObject classes");
    static const CRuntimeClass cls = [] {
        CRuntimeClass c{};
        c.m_lpszClassName = skyglass::platform::className(typeid(T));
        c.m_nObjectSize = static_cast<int>(sizeof(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            c.m_pfnCreateObject = []() -> CObject* { return new T(); };
        c.m_pfnIsInstance = [](const CObject* obj) {
            return dynamic_cast<const T*>(obj) != nullptr;
        };
        c.m_pType = &typeid(T);
        return c;
    }();
    static const bool remembered = (skyglass::platform::rememberRuntimeClass(&cls), true);
    (void)remembered;
    return &cls;
}
