#pragma once
// Reads every static, button and edit box of a window as GTK laid it out and names each
// whose text wraps past its control's height, ends in an ellipsis, runs past its line or
// pushes its widget beyond the control's size.

#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "tests/support/gtk_inspection.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_styles.h"

namespace text_fit {

namespace inspect = skyglass::platform::gtkbackend::inspect;

inline bool textKind(const std::string& kind) {
    return kind == "static" || kind == "edit" || kind == "button" || kind == "default button" ||
           kind == "check box" || kind == "radio button" || kind == "group box";
}

inline void collect(HWND parent, std::vector<HWND>* out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out->push_back(c);
        collect(c, out);
    }
}

// "where: text (needed/available px, lines/room)" for every text that does not fit in the
// windows below `top`; `checked` counts the texts looked at.
inline std::vector<std::string> unfitTexts(skyglass::platform::automation::Automation& ui, HWND top,
                                           const std::string& where, int* checked) {
    std::vector<HWND> windows;
    std::vector<std::string> faults;
    ui.onUiThread([&] { collect(top, &windows); });
    for (HWND w : windows) {
        if (!ui.visible(w)) continue;
        if (!textKind(ui.describe(w).kind)) continue;
        inspect::TextFit fit;
        int id = 0;
        ui.onUiThread([&] {
            inspect::runPending();
            fit = inspect::textFit(w);
            id = GetDlgCtrlID(w);
        });
        if (!fit.hasText) continue;
        ++*checked;
        if (fit.fits()) continue;
        faults.push_back(where + " #" + std::to_string(id) + " \"" + fit.text + "\": needs " +
                         std::to_string(fit.needed) + " of " + std::to_string(fit.available) +
                         " px, " + std::to_string(fit.lines) + " line(s) in room for " +
                         std::to_string(fit.roomLines) + (fit.ellipsized ? ", ellipsized" : "") +
                         (fit.overflows ? ", widget " + std::to_string(fit.width) + "x" +
                                            std::to_string(fit.height) + " on a control of " +
                                            std::to_string(fit.roomWidth) + "x" +
                                            std::to_string(fit.roomHeight)
                                      : std::string()));
    }
    return faults;
}

}  // namespace text_fit
