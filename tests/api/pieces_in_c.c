/* A text drawn through the stream from C, as a C program would: the header is C as well as
 * C++, and the sink is a plain C function. */
#include "pieces_in_c.h"

#include <stdlib.h>
#include <string.h>

struct gathered {
    char* bytes;
    size_t size;
    size_t calls;
};

static int gather(void* context, const char* bytes, size_t size) {
    struct gathered* into = context;
    char* grown = realloc(into->bytes, into->size + size + 1);
    if (grown == NULL) {
        return 1;
    }
    memcpy(grown + into->size, bytes, size);
    into->bytes = grown;
    into->size += size;
    into->bytes[into->size] = '\0';
    into->calls++;
    return 0;
}

int kitvu_test_draw_in_pieces(kitvu_renderer* renderer, const char* text, size_t length,
                              size_t piece, char** art, size_t* size, size_t* calls) {
    struct gathered into = {NULL, 0, 0};
    int status = kitvu_stream_begin(renderer, gather, &into);
    for (size_t at = 0; status == KITVU_OK && at < length; at += piece) {
        status = kitvu_stream_write(renderer, text + at, length - at < piece ? length - at : piece);
    }
    if (status == KITVU_OK) {
        status = kitvu_stream_end(renderer);
    }
    *art = into.bytes;
    *size = into.size;
    *calls = into.calls;
    return status;
}
