// The floor of "start to first tray icon" and of the idle figures: the least program of the
// window framework that shows a tray icon, on the same backends as the monitor (headless
// linked in, GTK as the same module). It shows the monitor's "link ok" icon at once.

#include <cstdint>
#include <span>

#include "platform/afx/afx.h"
#include "platform/backends/gtk/gtk_backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "resources/resources.h"

namespace {

constexpr UINT kIconId = 165;

class CMinimalApp : public CWinApp {
  public:
    BOOL InitInstance() override {
        const auto ico = skyglass::resources::find(skyglass::resources::Program::Monitor,
                                                   skyglass::resources::Kind::Icon, kIconId);
        skyglass::platform::ResourceTable::instance().addIcon(
            kIconId, {reinterpret_cast<const std::uint8_t*>(ico.data()), ico.size()});
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, "minimal")) return FALSE;
        m_pMainWnd = frame;
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = frame->m_hWnd;
        data.uID = 1;
        data.uFlags = NIF_ICON | NIF_TIP;
        data.hIcon = LoadIcon(kIconId);
        Shell_NotifyIconA(NIM_ADD, &data);
        return TRUE;
    }
};

CMinimalApp theApp;

}  // namespace

int main(int argc, char** argv) {
    skyglass::platform::registerHeadlessBackend();
    skyglass::platform::registerGtkBackendModule();
    return AfxWinMain(argc, argv);
}
