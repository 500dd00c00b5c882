#include "output/text_art_writer.h"
namespace kitvu {
void saveOutput(Program&) {}
void writeTextArt(Program&) {}
}  // namespace kitvu
