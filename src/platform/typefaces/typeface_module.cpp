#include "platform/typefaces/typeface_module.h"

#include "platform/typefaces/typeface_sources.h"

const kitvu::TypefaceModule* kitvu_typeface_module() {
    static const kitvu::TypefaceModule module{
        kitvu::TypefaceModule::currentVersion,
        kitvu::openTypefaceSources,
        kitvu::listInstalledTypefaces,
    };
    return &module;
}
