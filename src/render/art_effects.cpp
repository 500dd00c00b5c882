#include "render/art_effects.h"

namespace kitvu {

BlockSink& chainEffects(const RenderOptions&, BlockSink& last,
                        std::vector<std::unique_ptr<BlockSink>>&) {
    // Inverting stays with the writers, whose tables of cells hold it at no cost per pixel.
    return last;
}

}  // namespace kitvu
