#include "platform/backends/headless/control_trace.h"

#include "platform/windowing/window_styles.h"

namespace skyglass::platform::headless {

ControlSnapshot snapshotOf(const WindowRecord& r, bool withContent, ControlSnapshot s) {
    s.text = r.text;
    s.enabled = !(r.style & WS_DISABLED);
    s.visible = (r.style & WS_VISIBLE) != 0;
    if (!withContent) return s;
    ControlDescription d;
    if (r.state) r.state->describe(d);
    s.secret = d.secret;
    s.checked = d.checked;
    s.selection = d.selection;
    s.ranged = d.rangeMax > d.rangeMin;
    s.position = d.position;
    return s;
}

std::vector<std::string> traceLines(UINT_PTR id, const ControlSnapshot& a,
                                    const ControlSnapshot& b) {
    std::vector<std::string> out;
    const std::string name = "control " + std::to_string(id) + " ";
    if (a.text != b.text)
        out.push_back(name + "text " +
                      (b.secret ? "<secret: " + std::to_string(b.text.size()) + " characters>"
                                : "\"" + b.text + "\""));
    if (a.enabled != b.enabled) out.push_back(name + (b.enabled ? "enabled" : "disabled"));
    if (a.visible != b.visible) out.push_back(name + (b.visible ? "shown" : "hidden"));
    if (a.checked != b.checked) out.push_back(name + "check " + std::to_string(b.checked));
    if (a.selection != b.selection)
        out.push_back(name + "selection " + std::to_string(b.selection));
    if (b.ranged && (a.position != b.position || !a.ranged))
        out.push_back(name + "position " + std::to_string(b.position));
    return out;
}

}  // namespace skyglass::platform::headless
