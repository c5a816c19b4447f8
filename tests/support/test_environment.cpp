// Every test program knows where the source tree and the built programs are, whether
// CTest or a person starts it: the environment wins, the build's folders are the default.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        ::setenv("SKYGLASS_SOURCE_DIR", SKYGLASS_SOURCE_DIR_DEFAULT, 0);
        ::setenv("SKYGLASS_BIN_DIR", SKYGLASS_BIN_DIR_DEFAULT, 0);
    }
};
const TestEnvironment g_testEnvironment;
}  // namespace
