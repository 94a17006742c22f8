#include "demo/demo.h"

// The entry point on every platform. The Windows build is a GUI program with this same main
// (demo/CMakeLists.txt), so it starts without a console.
int main() {
    return demo_run();
}
