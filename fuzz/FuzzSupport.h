// What every fuzz target shares: a platform root of its own, so a run never
// reads or writes the user's real state, and the check text that lets a
// mutated header still reach the payload readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace kdfuzz {

// Points the platform root at a fresh temporary folder (once per process)
// and makes sure a Qt application object exists for the readers that need
// one. Safe to call from every LLVMFuzzerTestOneInput.
void init();

// The platform root of this process, for files a target writes.
QString workDir();

// The input with the magic "KDSOCKET" and the check text of its own digits
// written into the header, so mutations that broke either still exercise the
// reader behind the header. Inputs shorter than a header come back as they are.
std::vector<char> withValidHeader(const uint8_t *data, size_t size);

// Hands `read` the input as it came and then withValidHeader's form of it.
void asReceivedAndRepaired(const uint8_t *data, size_t size,
                           const std::function<void(const std::vector<char> &)> &read);

} // namespace kdfuzz
