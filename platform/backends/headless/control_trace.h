#pragma once
// The control trace of the console view (--trace-controls, `trace controls on`): a line
// for each change of a control's text, check, enable state, visibility, selection and a
// progress bar's or slider's position, so the steps of a long operation can be followed
// as they happen. A secret text shows only its length.

#include <string>
#include <vector>

#include "platform/windowing/window_record.h"

namespace skyglass::platform::headless {

struct ControlSnapshot {
    std::string text;  // as the record holds it; a secret one is printed by its length
    bool secret = false;
    bool enabled = true;
    bool visible = false;
    int checked = -1;
    int selection = -1;
    int position = 0;
    bool ranged = false;  // a progress bar or slider
};

// The whole state; `withContent` false reads only what the record itself holds (text,
// enable state, visibility), leaving the class's fields of `base` as they are.
ControlSnapshot snapshotOf(const WindowRecord& record, bool withContent = true,
                           ControlSnapshot base = {});

// The console lines ("control 1005 text \"Updating...\"", "control 1006 position 5", ...)
// for what differs between two snapshots of control `id`.
std::vector<std::string> traceLines(UINT_PTR id, const ControlSnapshot& before,
                                    const ControlSnapshot& after);

}  // namespace skyglass::platform::headless
