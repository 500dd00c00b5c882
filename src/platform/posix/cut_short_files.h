// Mapped files that another program may cut short while they are read: a page of a mapping that
// lies past the file's new end raises SIGBUS where it is touched. While a mapping is watched,
// such a fault ends the process with "kitvu: PATH: the font changed while being read" on
// standard error and exit status 1 (held temporary files removed first), in place of a crash.
// A SIGBUS anywhere else goes on to the handler that was there before, or to the default.
// Names and ranges live in fixed storage, so that the handler touches only memory, write(2)
// and _exit(2).
#pragma once

#include <cstddef>
#include <string>

namespace kitvu::cutShortFiles {

// Watches the `size` bytes mapped at `begin` from `path`, which the message names as messages
// show what the user gave (cut, so any name fits). False when the storage is full: the mapping
// is then not watched.
bool watch(const void* begin, std::size_t size, const std::string& path);
// Stops watching the mapping at `begin`; one not watched is ignored.
void unwatch(const void* begin);

}  // namespace kitvu::cutShortFiles
