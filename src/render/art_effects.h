// The renderer's fifth stage: what is done to a whole block of art before it is written: the
// transforms, then the frames (each block goes on with the rings of padding and borders
// around it, render/block_frame.h). Each effect is a BlockSink that hands its changed block
// on to the next; with no effect chosen the blocks go straight from the layout to the writer.
#pragma once

#include <memory>
#include <vector>

#include "render/art_block.h"
#include "render/format_writer.h"
#include "render/render_options.h"

namespace kitvu {

// The effects the options ask for, in the order they apply, ending in `last`; returns the
// sink the layout hands its blocks to (`last` itself when no effect is chosen). The effects
// made are kept in `made`.
// The writer tells the cells that page sizes are counted in.
BlockSink& chainEffects(const RenderOptions& options, FormatWriter& last,
                        std::vector<std::unique_ptr<BlockSink>>& made);

}  // namespace kitvu
