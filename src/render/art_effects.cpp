#include "render/art_effects.h"

#include "render/block_effects.h"
#include "render/block_frame.h"

namespace kitvu {

BlockSink& chainEffects(const RenderOptions& options, FormatWriter& last,
                        std::vector<std::unique_ptr<BlockSink>>& made) {
    // The stages are made from the writer back: the effects that move pixels, then the
    // frames. Inverting, colours and line gaps stay with the writers, which know their cells.
    const EffectOptions& effects = options.effects;
    BlockSink* next = &last;
    if (!effects.frames.empty()) {
        made.push_back(std::make_unique<FrameStage>(effects.frames, *next));
        next = made.back().get();
    }
    const int spacing = effects.vertical ? 0 : effects.spacing;
    if (!effects.transforms.empty() || spacing != 0) {
        BitmapPlacement placement;
        placement.align = options.align;
        placement.cellPixels = last.cellPixels();
        made.push_back(
            std::make_unique<PixelEffect>(spacing, effects.transforms, placement, *next));
        next = made.back().get();
    }
    if (effects.vertical) {
        VerticalPageOptions page;
        if (options.width > 0) {
            page.pageWidth = options.width / last.cellColumns() * last.cellPixels();
        }
        page.pageHeight = effects.height * last.cellRows();
        page.spacing = effects.spacing;
        page.columnGap = effects.lineGap;
        made.push_back(std::make_unique<VerticalPage>(page, *next));
        next = made.back().get();
    }
    return *next;
}

}  // namespace kitvu
