/*
 * Looks for the window module once and gives out that one result from then on, taking a module
 * only when its table passes a check of version, size and entries.
 */
#include "platform/modules/window_loader.h"

#include "platform/modules/module_loader.h"

namespace kitvu {

const char* const windowModuleFile = KITVU_WINDOW_MODULE_FILE;

namespace {

// Every entry of the table is there, in a table at least as large as this build's.
bool complete(const kitvu_window_table& table) {
    // The order matters: && stops at the first failure, so the entries of a table shorter than
    // this build's are not read past its end.
    return table.version == KITVU_WINDOW_TABLE_VERSION &&
           table.tableSize >= sizeof(kitvu_window_table) && table.canOpenDisplay != nullptr &&
           table.open != nullptr && table.close != nullptr && table.present != nullptr &&
           table.nextEvent != nullptr && table.wait != nullptr && table.ended != nullptr &&
           table.bell != nullptr && table.nativeWindow != nullptr;
}

FoundModule<kitvu_window_table> find(const std::vector<std::string>& places) {
    const ModuleKind kind{"the window module", KITVU_WINDOW_ENTRY,
                          std::string("the window module ") + windowModuleFile,
                          " (the package kitvu-window brings it)"};
    return findModule<kitvu_window_table>(places, kind, &complete);
}

}  // namespace

const FoundModule<kitvu_window_table>& windowModule(const std::vector<std::string>& places) {
    // A failed search is kept too: a later call with other places does not try again.
    static const FoundModule<kitvu_window_table> once = find(places);
    return once;
}

}  // namespace kitvu
