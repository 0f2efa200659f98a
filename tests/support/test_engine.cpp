#include "tests/support/test_engine.h"

#include <cstdlib>

namespace {

TPictureEngine* current = nullptr;

}  // namespace

TPictureEngine& TestEngine() {
    if (!current)
        std::abort();  // main makes it before any test runs
    return *current;
}

void SetTestEngine(TPictureEngine* engine) {
    current = engine;
}
