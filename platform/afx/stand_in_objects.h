#pragma once
// The framework objects that stand for windows no program object is attached to, so that
// `(CButton*)GetDlgItem(id)` really is a CButton for a button of a dialog template.

#include <memory>
#include <string_view>

#include "platform/windowing/window_object.h"

namespace skyglass::platform {

// The stand-in for a window of class `className` (matched without regard to case): the
// control's class for a standard control, else a plain CWnd.
std::unique_ptr<WindowObject> makeStandInObject(std::string_view className);

}  // namespace skyglass::platform
