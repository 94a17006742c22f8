#pragma once

// The processors the process may run on.

namespace orrelin {

// The processors this process may run on: its affinity mask where the system has one (Linux,
// Windows), else what the standard library reports; at least 1. Threads beyond these only take
// turns with each other, and a worker that waits for its turn holds up every split draw call.
int processors_available();

} // namespace orrelin
