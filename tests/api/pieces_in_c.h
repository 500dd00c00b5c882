/* The stream of the library driven from C (pieces_in_c.c). */
#pragma once

#include "api/kitvu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Draws `text` in pieces of `piece` bytes; *art (from malloc, NULL when nothing came) gets all
 * that the sink took, *calls how many times it was called. The status of the first call that
 * failed, or of the end. */
int kitvu_test_draw_in_pieces(kitvu_renderer* renderer, const char* text, size_t length,
                              size_t piece, char** art, size_t* size, size_t* calls);

#ifdef __cplusplus
}
#endif
