// Work spread over the machine's cores: a job cut into parts that run on their own threads,
// the calling thread taking one of them. Small jobs stay on the calling thread, where starting
// a thread would cost more than it saves.
#pragma once

#include <cstddef>
#include <functional>

namespace qf::parallel {

// How many parts a job of this many units is worth cutting into: one per core (at most 16),
// but never fewer than unitsPerPart units in a part, and at least one part.
unsigned partsFor(std::size_t units, std::size_t unitsPerPart);

// Runs work(part) for every part in [0, parts), part 0 on the calling thread and each other
// part on a thread of its own (on the calling thread too, when no thread can be started).
// Returns when every part has finished; an exception thrown by a part is rethrown here, that
// of the lowest part first.
void run(unsigned parts, const std::function<void(unsigned part)>& work);

}  // namespace qf::parallel
