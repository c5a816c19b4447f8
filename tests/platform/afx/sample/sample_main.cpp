// The afx_sample program: the sample application with the backends this build offers.

#include "platform/backends/headless/headless_backend.h"
#include "tests/platform/afx/sample/sample_app.h"

#ifdef AFX_SAMPLE_WITH_GTK
namespace skyglass::platform {
void registerGtkBackend();
}
#endif

afx_sample::CSampleApp theApp;

int main(int argc, char** argv) {
    skyglass::platform::registerHeadlessBackend();
#ifdef AFX_SAMPLE_WITH_GTK
    skyglass::platform::registerGtkBackend();
#endif
    return AfxWinMain(argc, argv);
}
