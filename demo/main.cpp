#include "demo/demo.h"

int main() {
    return demo_run();
}
