#pragma once

namespace orbisk::imaging {

// The cores this process may run on, at least one: fewer than the machine has under taskset, a
// CPU set or a container's share, where a thread per core of the machine would only take turns.
unsigned UsableCores();

}  // namespace orbisk::imaging
