/*
 * Compares revision counters, so an unchanged surface causes no presenter call.
 */
#include "core/program.h"

namespace kitvu {

void presentIfChanged(Program& p) {
    if (p.presenterStarted && p.screen.revision() != p.presentedRevision) {
        p.host.presenter.present(p.screen);
        p.presentedRevision = p.screen.revision();
    }
}

}  // namespace kitvu
