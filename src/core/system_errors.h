// What a system error (an errno value) means as one of the program's numbered errors: each
// errno is mapped once, here, for every file operation. Only a full disk reads differently
// when a new name is being made in a folder: there it is the folder that has no room.
#pragma once

#include <cstdint>
#include <span>

namespace kitvu {

// The file operation that the system refused.
enum class FileAct { lookUp, open, create, read, write, rename, remove };

struct SystemErrorRow {
    int error;                  // the errno value
    std::int16_t number;        // its numbered error
    std::int16_t whenCreating;  // for FileAct::create, where it differs; else 0
};

// Every errno that has a report of its own; any other one is a device I/O error (57).
std::span<const SystemErrorRow> systemErrorTable();

// The numbered error of `error` (positive, as in <cerrno>) for `act`. ENOENT gives 53; whether
// it was the folder that is missing (76) only the caller can tell.
std::int16_t errorNumberOfSystemError(int error, FileAct act);

}  // namespace kitvu
