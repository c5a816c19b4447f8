/*
 * Turns a window's record into the GTK peer that shows it. A window without WS_CHILD gets the
 * top-level peer whatever its class, and a child is matched by its class's kind. The chosen peer
 * is started and described for accessibility before the caller, who owns it, receives it. The
 * paint test above the factory is shared: StaticPeer uses it to choose what it shows.
 */
#include "platform/backends/gtk/peer_factory.h"

#include "platform/backends/gtk/accessibility.h"
#include "platform/backends/gtk/button_peer.h"
#include "platform/backends/gtk/combo_peer.h"
#include "platform/backends/gtk/container_peer.h"
#include "platform/backends/gtk/control_state.h"
#include "platform/backends/gtk/edit_peer.h"
#include "platform/backends/gtk/list_peer.h"
#include "platform/backends/gtk/progress_peer.h"
#include "platform/backends/gtk/slider_peer.h"
#include "platform/backends/gtk/static_peer.h"
#include "platform/backends/gtk/tab_peer.h"
#include "platform/backends/gtk/toplevel_peer.h"
#include "platform/windowing/window_record.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

// False also when no object is attached to the window. The answer can change during the window's
// life, so StaticPeer asks again in mirror().
bool programPaints(HWND hwnd) {
    WindowObject* object = attachedObject(hwnd);
    return object && object->handlesMessage(WM_PAINT);
}

std::unique_ptr<WindowPeer> makePeer(HWND hwnd) {
    const WindowRecord* r = readWindowRecord(hwnd);
    if (!r) return nullptr;
    std::unique_ptr<GtkPeer> peer;
    // Tested ahead of the class, so only a dialog that is a child reaches the Dialog case below.
    if (!(r->style & WS_CHILD)) {
        peer = std::make_unique<ToplevelPeer>(hwnd);
    } else {
        // A child without a class record counts as Generic.
        switch (r->cls ? r->cls->kind : WindowKind::Generic) {
            case WindowKind::Dialog:
                peer = std::make_unique<ContainerPeer>(hwnd, false);
                break;
            case WindowKind::Static:
            case WindowKind::StatusBar:
                peer = std::make_unique<StaticPeer>(hwnd);
                break;
            case WindowKind::Button:
                peer = std::make_unique<ButtonPeer>(hwnd);
                break;
            case WindowKind::Edit:
                peer = std::make_unique<EditPeer>(hwnd);
                break;
            case WindowKind::ComboBox:
                peer = std::make_unique<ComboPeer>(hwnd);
                break;
            case WindowKind::ListView:
                peer = std::make_unique<ListPeer>(hwnd);
                break;
            case WindowKind::Tab:
                peer = std::make_unique<TabPeer>(hwnd);
                break;
            case WindowKind::Progress:
                peer = std::make_unique<ProgressPeer>(hwnd);
                break;
            case WindowKind::Slider:
                peer = std::make_unique<SliderPeer>(hwnd);
                break;
            case WindowKind::Generic:
            case WindowKind::Other:
                peer = std::make_unique<ContainerPeer>(hwnd, true);
                break;
        }
    }
    // The switch has no default, so a kind without a case leaves the pointer empty and ends here.
    if (!peer) return nullptr;
    peer->start();
    describeForAccessibility(*peer);
    return peer;
}

}  // namespace skyglass::platform::gtkbackend
