/* demo.c: a text drawn as art by libkitvu, as `kitvu render` draws it.
 *
 *     cc demo.c $(pkg-config --cflags --libs kitvu) -o demo
 *     ./demo                                  # 你好, as `kitvu render 你好` draws it
 *     ./demo 为什么 style=half face=traditional  # as `kitvu render --style=half --face=...`
 *
 * The options are kitvu render's long options without their dashes. */
#include <kitvu.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    const char* text = argc > 1 ? argv[1] : "你好";
    size_t count = argc > 2 ? (size_t)(argc - 2) : 0;
    const char* const* options = count > 0 ? (const char* const*)argv + 2 : NULL;

    kitvu_renderer* renderer;
    char* message;
    if (kitvu_renderer_new(options, count, &renderer, &message) != KITVU_OK) {
        fprintf(stderr, "demo: %s\n", message);
        kitvu_free(message);
        return 1;
    }

    char* art;
    size_t size;
    int status = kitvu_render(renderer, text, strlen(text), &art, &size);
    /* A character that no font holds is drawn as a box, and the art is still there. */
    if (status == KITVU_OK || status == KITVU_ERROR_MISSING) {
        fwrite(art, 1, size, stdout);
    }
    if (status != KITVU_OK) {
        fprintf(stderr, "demo: %s\n", kitvu_renderer_message(renderer));
    }
    kitvu_free(art);
    kitvu_renderer_free(renderer);
    return status == KITVU_OK ? 0 : 1;
}
