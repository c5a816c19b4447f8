/*
 * Keeps two process-wide tables keyed by C++ type, one of readable names and one of class records.
 * The first runtimeClass<T>() call for a type gets its name from className and then registers the
 * record, which GetRuntimeClass finds through an object's dynamic type.
 */
#include "platform/object/cobject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <typeindex>

namespace skyglass::platform {
namespace {

// Guards both tables and is not recursive.
std::mutex g_mutex;

std::map<std::type_index, std::string>& names() {
    static auto* map = new std::map<std::type_index, std::string>();
    return *map;
}

std::map<std::type_index, const CRuntimeClass*>& classes() {
    static auto* map = new std::map<std::type_index, const CRuntimeClass*>();
    return *map;
}

}  // namespace

const char* className(const std::type_info& type) {
    std::lock_guard lk(g_mutex);
    // Map entries do not move and a filled name is not changed again, so the returned pointer
    // stays valid.
    auto& slot = names()[std::type_index(type)];
    if (slot.empty()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        slot = status == 0 && demangled ? demangled : type.name();
        std::free(demangled);
        // Only the class's own name, as the framework shows it.
        auto colon = slot.rfind("::");
        if (colon != std::string::npos) slot = slot.substr(colon + 2);
    }
    return slot.c_str();
}

void rememberRuntimeClass(const CRuntimeClass* cls) {
    if (!cls || !cls->m_pType) return;
    std::lock_guard lk(g_mutex);
    classes()[std::type_index(*cls->m_pType)] = cls;
}

}  // namespace skyglass::platform

const CRuntimeClass* CObject::GetRuntimeClass() const {
    {
        std::lock_guard lk(skyglass::platform::g_mutex);
        auto& map = skyglass::platform::classes();
        auto it = map.find(std::type_index(typeid(*this)));
        if (it != map.end()) return it->second;
    }
    // Outside the lock on purpose: the first runtimeClass<CObject>() call takes g_mutex itself and
    // would deadlock.
    return runtimeClass<CObject>();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Only what is known without making an object: the class itself, or CObject.
    if (!base) return FALSE;
    return base == this || base == runtimeClass<CObject>() ? TRUE : FALSE;
}
