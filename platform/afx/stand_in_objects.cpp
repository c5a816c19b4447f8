/*
 * Chooses a framework class from a window class name and makes a new object of it, owned by the
 * caller. A fixed table pairs names with factory functions and is searched in order; a name
 * outside it yields a plain CWnd, so the result is not null.
 */
#include "platform/afx/stand_in_objects.h"

#include <cctype>
#include <string>

#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cedit.h"
#include "platform/afx/clistctrl.h"
#include "platform/afx/cprogressctrl.h"
#include "platform/afx/csliderctrl.h"
#include "platform/afx/cstatic.h"
#include "platform/afx/ctabctrl.h"

namespace skyglass::platform {
namespace {

// Lengths are compared first so that one index serves both views. The casts matter because tolower
// is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Returning the base pointer gives every instantiation the same function type, which lets them
// share one table column.
template <class T>
std::unique_ptr<WindowObject> make() {
    return std::make_unique<T>();
}

}  // namespace

std::unique_ptr<WindowObject> makeStandInObject(std::string_view className) {
    struct Entry {
        const char* name;
        std::unique_ptr<WindowObject> (*make)();
    };
    static const Entry kEntries[] = {
        {"Static", &make<CStatic>},
        {"Button", &make<CButton>},
        {"Edit", &make<CEdit>},
        {"ComboBox", &make<CComboBox>},
        {"SysListView32", &make<CListCtrl>},
        {"SysTabControl32", &make<CTabCtrl>},
        {"msctls_progress32", &make<CProgressCtrl>},
        {"msctls_trackbar32", &make<CSliderCtrl>},
    };
    for (const Entry& e : kEntries)
        if (sameName(className, e.name)) return e.make();
    return std::make_unique<CWnd>();
}

}  // namespace skyglass::platform
