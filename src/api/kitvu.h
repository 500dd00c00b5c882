/* kitvu.h: kitvu's renderer as a C library. Text in, text art out, byte for byte as
 * `kitvu render` prints it with the same options: styles, faces, colours, frames, vertical
 * text, and the formats text, html, html-fragment, svg, png and irc.
 *
 *     kitvu_renderer *renderer;
 *     const char *options[] = {"style=half", "face=traditional"};
 *     char *message;
 *     if (kitvu_renderer_new(options, 2, &renderer, &message) != KITVU_OK) {
 *         fprintf(stderr, "%s\n", message);
 *         kitvu_free(message);
 *         return 1;
 *     }
 *     char *art;
 *     size_t size;
 *     if (kitvu_render(renderer, "你好", strlen("你好"), &art, &size) == KITVU_OK) {
 *         fwrite(art, 1, size, stdout);
 *     }
 *     kitvu_free(art);
 *     kitvu_renderer_free(renderer);
 *
 * Build with `cc demo.c $(pkg-config --cflags --libs kitvu)`.
 *
 * Options are `kitvu render`'s long options without their dashes, each one string: "name=value",
 * or "name" alone for a switch or an option whose value may be left out ("border"). A '_' in a
 * name stands for '-' ("line_gap=2"). Later options win, as on the command line, and the
 * transforms (flip, flop, rotate) apply in the order given. What only a terminal decides is
 * settled as for output into a file: 80 columns unless "width" says otherwise, no bound on a
 * vertical page's rows unless "height" does, and text without colour unless "color=always"
 * (then 24-bit colour). The options that only a command has (help, list-typefaces, verbose)
 * are refused; kitvu_typefaces() lists the typefaces.
 *
 * The font, the glyph data and the face tables are found as the program finds them: the
 * "font" option; kitvu.fnt in the current folder; $KITVU_FONT; beside this library (a build
 * folder); the installed data folder. The other data files are looked for beside the font.
 * They are mapped, not read: a data file cut short by another program while a renderer uses
 * it ends the process with a message naming the file, where a mapped file would end it with
 * SIGBUS. For that the library adds a SIGBUS handler the first time it maps a file, which hands
 * any other SIGBUS on to the handler that was there before.
 *
 * Errors come back as a status and a message, never as an exit, a print or an exception.
 *
 * Threads: a renderer may be used from any thread; calls on one renderer from two threads at
 * once wait for each other. Different renderers draw at the same time on different threads.
 * The data files are opened once for the whole process and shared, read only.
 *
 * The ABI is kept within a major version: a program built against 1.x runs with any 1.y,
 * y >= x. */
#ifndef KITVU_H
#define KITVU_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KITVU_VERSION_MAJOR 1
#define KITVU_VERSION_MINOR 1
#define KITVU_VERSION_PATCH 0

/* The statuses of every call. */
typedef enum kitvu_status {
    KITVU_OK = 0,
    /* An option with a wrong name or value, or options that do not go together; the message
     * is the one `kitvu render` gives ("--style: 'thin' is not a style ..."). */
    KITVU_ERROR_OPTION = 1,
    /* The font, the glyph data, a face's tables or a typeface cannot be found or read. */
    KITVU_ERROR_DATA = 2,
    /* With the option "strict": a character that no source holds. The art is made all the
     * same (the character shown as U+25A1), and the message names the characters. */
    KITVU_ERROR_MISSING = 3,
    /* The sink returned non-zero: the stream stopped there. */
    KITVU_ERROR_SINK = 4,
    /* The picture cannot be made (larger than PNG allows) or memory ran out. */
    KITVU_ERROR_OUTPUT = 5,
    /* The library was called wrongly: a NULL where a value belongs, a stream call out of its
     * order. */
    KITVU_ERROR_USAGE = 6
} kitvu_status;

/* The library's version, "1.1.0": the version of the kitvu it comes with. */
const char* kitvu_version(void);

/* Releases what the library allocated for the caller (art, messages, lists); NULL is fine. */
void kitvu_free(void* memory);

/* A renderer: options settled and glyph sources opened once, for any number of texts. */
typedef struct kitvu_renderer kitvu_renderer;

/* Makes a renderer from `count` options (NULL when count is 0). KITVU_OK sets *renderer. Any
 * other status sets *renderer to NULL and, when `message` is not NULL, *message to a
 * NUL-terminated text saying why, to be released with kitvu_free. */
int kitvu_renderer_new(const char* const* options, size_t count, kitvu_renderer** renderer,
                       char** message);

/* Frees the renderer; NULL is fine. */
void kitvu_renderer_free(kitvu_renderer* renderer);

/* Draws the `length` bytes of UTF-8 at `text` (a NUL among them is drawn as `kitvu render`
 * draws it; invalid bytes show as U+25A1) as the whole of a text, as `kitvu render` draws its
 * standard input. *art gets the output (for png the picture's bytes), with a NUL after its
 * *size bytes, to be released with kitvu_free; on a status other than KITVU_OK and
 * KITVU_ERROR_MISSING, *art is NULL and *size 0. */
int kitvu_render(kitvu_renderer* renderer, const char* text, size_t length, char** art,
                 size_t* size);

/* Why the renderer's last call did not give KITVU_OK: "" after KITVU_OK. Valid until the
 * renderer's next call. */
const char* kitvu_renderer_message(const kitvu_renderer* renderer);

/* The characters of the renderer's last text that no source holds, each once, in the order
 * first met; *count gets how many. A byte that is not UTF-8 (0x80 to 0xFF) is given as U+DC00 + the
 * byte, U+DC80 to U+DCFF, as Python's "surrogateescape" writes it. Valid until the renderer's next
 * call. */
const uint32_t* kitvu_renderer_missing(const kitvu_renderer* renderer, size_t* count);

/* Where streamed art goes: `size` bytes at `bytes`, valid only during the call. Return 0 to go
 * on; anything else stops the stream (KITVU_ERROR_SINK). */
typedef int (*kitvu_sink)(void* context, const char* bytes, size_t size);

/* A text in pieces: begin, any number of writes, end. A piece may be cut anywhere, even inside
 * a character. After each write the sink has had the art of every line that the text so far
 * completes; end draws the rest. The output is the same bytes as kitvu_render of the whole text
 * gives, in any cut. svg and png, whose start is known only at the end, reach the sink whole at
 * the end. kitvu_renderer_missing() tells after each write; a new begin forgets an unended
 * stream. */
int kitvu_stream_begin(kitvu_renderer* renderer, kitvu_sink sink, void* context);
int kitvu_stream_write(kitvu_renderer* renderer, const char* piece, size_t length);
int kitvu_stream_end(kitvu_renderer* renderer);

/* The installed typefaces that hold CJK, as `kitvu render --list-typefaces` prints them: one
 * line each, the family, a tab and what it has ("outline, bitmap 12 16 px"). *list gets the
 * lines (NUL-terminated, to be released with kitvu_free); on a failure *list is NULL and, when
 * `message` is not NULL, *message says why (release it with kitvu_free). */
int kitvu_typefaces(char** list, size_t* size, char** message);

#ifdef __cplusplus
}
#endif

#endif /* KITVU_H */
