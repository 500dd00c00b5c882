// Finds and opens one of kitvu's own modules (the window, the typefaces): each place in turn,
// a place without the file passed over, the first module that loads and whose C table this
// build accepts kept. When none is, the reason is the first place's that held a file and did
// not load (its libraries missing, or left over from another build), else where the module
// was looked for. A module that is kept stays open for the rest of the process: its code runs
// the table.
#pragma once

#include <string>
#include <vector>

#include "platform/libraries/runtime_library.h"

namespace kitvu {

struct ModuleKind {
    std::string name;          // for the user: "the window module"
    const char* entry;         // the symbol of the function that gives the table
    std::string lookedFor;     // said before where it was looked for: the name and its file
    std::string whenNotThere;  // said after that (which package brings it)
};

template <typename Table>
struct FoundModule {
    const Table* table = nullptr;
    std::string problem;  // why `table` is null
};

// "is not at A nor at B ...": where a module was looked for, for the user.
std::string notFoundAt(const std::vector<std::string>& places);

// Whether a file is at `place` (or at one of `places`), without opening it.
bool moduleFileAt(const std::string& place);
bool anyModuleThere(const std::vector<std::string>& places);

// The table of the first module at `places` that loads and that `accepts`.
template <typename Table>
FoundModule<Table> findModule(const std::vector<std::string>& places, const ModuleKind& kind,
                              bool (*accepts)(const Table&)) {
    FoundModule<Table> found;
    for (const std::string& place : places) {
        if (!moduleFileAt(place)) {
            continue;
        }
        std::string reason;
        RuntimeLibrary module = RuntimeLibrary::open(place);
        if (!module.opened()) {
            reason = kind.name + " cannot be loaded: " + module.problem();
        } else {
            using Entry = const Table* (*)();
            const auto entry = module.symbol<Entry>(kind.entry);
            const Table* table = entry != nullptr ? entry() : nullptr;
            if (table != nullptr && accepts(*table)) {
                found.table = table;
                found.problem.clear();
                return found;
            }
            module.close();
            reason = kind.name + " " + place + " is of another build of kitvu";
        }
        if (found.problem.empty()) {
            found.problem = reason;
        }
    }
    if (found.problem.empty()) {
        found.problem = kind.lookedFor + " " + notFoundAt(places) + kind.whenNotThere;
    }
    return found;
}

}  // namespace kitvu
