// The DOS program in DOSBox as a launcher of the end-to-end tests. Until it is here, every DOS case
// is skipped.
#include "tests/support/door_under_test.h"

namespace e2e {

std::unique_ptr<Launcher> StartDos() { return nullptr; }

}  // namespace e2e
