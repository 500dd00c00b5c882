// Files that must not outlive the process: the temporary file of a save in progress. While a
// name is held, a signal that ends the process (SIGTERM, SIGINT, SIGHUP, a crash, ...) removes
// it before the signal does what it would have done; the terminal guard's own handlers remove
// it too, whichever of the two runs first. Names live in fixed storage, so that the handlers
// touch only memory and unlink(2).
#pragma once

#include <string>

namespace kitvu::removalOnSignal {

// Holds `path` (absolute, so that a change of folder does not matter) until it is dropped.
// False when the storage is full or the name too long: the name is then not held.
bool hold(const std::string& path);
// Stops holding `path`; a name not held is ignored.
void drop(const std::string& path);
// A held name that is to outlive the process from now on (a copy of what a file held before it
// was rewritten): a signal leaves it and writes `note` to standard error instead. False when the
// name is not held. drop() stops holding it as for any other.
bool keep(const std::string& path, const std::string& note);
// Unlinks every name held (or writes the note of one that is kept) and stops holding it.
// Async-signal-safe.
void removeHeld();

}  // namespace kitvu::removalOnSignal
