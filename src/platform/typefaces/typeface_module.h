/* The seam between the program and the typeface module, the shared object that holds the
 * FreeType and fontconfig glyph sources and links those libraries. The program opens it at run
 * time only when a size or typeface needs it, so that `kitvu render 你好` loads neither.
 *
 * The seam is plain C, as the window module's is: a table of functions over an opaque handle
 * to the sources of one request, with every buffer the caller's. No C++ object, allocation or
 * exception crosses it, so that each side may carry its own C++ run-time (the program links
 * its own statically, the module the system's). Texts are UTF-8, cut to the caller's buffer
 * and ended by a zero byte; a function that fills a text returns the length the whole text
 * has, so that a caller whose buffer was short can ask again with a larger one. */
#ifndef KITVU_TYPEFACE_MODULE_H
#define KITVU_TYPEFACE_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised with every change of the table or its structures, so that a program never drives a
 * module left over from another build. */
#define KITVU_TYPEFACE_TABLE_VERSION 6

/* The forms the text is written in, for typefaces that come one per region. */
enum kitvu_typeface_region {
    KITVU_TYPEFACE_REGION_SIMPLIFIED = 0,
    KITVU_TYPEFACE_REGION_TAIWAN = 1,
    KITVU_TYPEFACE_REGION_HONGKONG = 2,
    KITVU_TYPEFACE_REGION_JAPAN = 3
};

typedef struct kitvu_typeface_request {
    int32_t size;         /* pixels, 8..128 */
    const char* typeface; /* a family or a generic name; null or empty: the default for the size */
    const char* fontFile; /* a font file to read instead; null or empty: fontconfig chooses */
    int32_t region;       /* an enum kitvu_typeface_region */
} kitvu_typeface_request;

/* What open() and listTypefaces() answer. */
enum kitvu_typeface_status {
    KITVU_TYPEFACE_OK = 0,
    /* Nothing can be drawn as asked: the reason is in `problem`, and the file it is about (if
     * any) in `problemFile`. */
    KITVU_TYPEFACE_PROBLEM = 1,
    /* The module ran out of memory. */
    KITVU_TYPEFACE_NO_MEMORY = 2
};

/* What glyph() answers. */
enum kitvu_typeface_glyph_status {
    KITVU_GLYPH_NOT_HELD = 0,
    KITVU_GLYPH_DRAWN = 1,
    /* `rowsSize` is too small for the glyph: `needed` says how many bytes it takes. */
    KITVU_GLYPH_BUFFER_SHORT = 2,
    KITVU_GLYPH_NO_MEMORY = 3
};

/* One glyph as a cell of the sources' line height, on their baseline: `width` pixels across,
 * `height` rows of (width + 7) / 8 bytes, top row first, most significant bit leftmost. */
typedef struct kitvu_typeface_glyph {
    uint8_t* rows;   /* the caller's buffer */
    size_t rowsSize; /* its size in bytes */
    size_t needed;   /* set by glyph(): the bytes the glyph takes */
    int16_t width;
    int16_t height;
} kitvu_typeface_glyph;

/* The glyph sources opened for one request, in the order they are to be asked. */
typedef struct kitvu_typefaces kitvu_typefaces;

typedef struct kitvu_typeface_table {
    uint32_t version;   /* KITVU_TYPEFACE_TABLE_VERSION */
    uint32_t tableSize; /* sizeof(kitvu_typeface_table) of the module's build */

    /* Opens the sources of `request` into `*opened` (freed by close()); on a status other than
     * KITVU_TYPEFACE_OK, `*opened` is null and `problem` says why. */
    int (*open)(const kitvu_typeface_request* request, kitvu_typefaces** opened, char* problem,
                size_t problemSize, char* problemFile, size_t problemFileSize);
    /* Frees the sources; null is allowed. No source of them may be asked afterwards. */
    void (*close)(kitvu_typefaces* typefaces);

    /* Pixel rows of every glyph, and the row of the baseline counted from the top. */
    int16_t (*lineHeight)(const kitvu_typefaces* typefaces);
    int32_t (*baseline)(const kitvu_typefaces* typefaces);

    /* What the user should be told, each once on standard error after "kitvu: ". */
    size_t (*noticeCount)(const kitvu_typefaces* typefaces);
    size_t (*notice)(const kitvu_typefaces* typefaces, size_t index, char* text, size_t textSize);

    /* The sources, each said with --verbose by its name, or by a name that depends on the
     * character (characterSourceName() returns 0 for a source whose name does not). */
    size_t (*sourceCount)(const kitvu_typefaces* typefaces);
    size_t (*sourceName)(const kitvu_typefaces* typefaces, size_t source, char* text,
                         size_t textSize);
    size_t (*characterSourceName)(const kitvu_typefaces* typefaces, size_t source,
                                  uint32_t character, char* text, size_t textSize);

    /* Whether a source holds `character`, and its glyph: an enum kitvu_typeface_glyph_status.
     * Both may be called from several threads at once, and so may drawAhead(): each character
     * is drawn once, by whichever thread asks first (or draws ahead), and handed to all. */
    int (*holds)(const kitvu_typefaces* typefaces, size_t source, uint32_t character);
    int (*glyph)(const kitvu_typefaces* typefaces, size_t source, uint32_t character,
                 kitvu_typeface_glyph* glyph);

    /* 1 when the sources gain by being told the text ahead (outlines), 0 when not (strikes):
     * then the caller need not decode it for drawAhead(). */
    int (*drawsAhead)(const kitvu_typefaces* typefaces);
    /* Draws the `count` characters of a piece of text ahead, on several threads, before they
     * are asked for; does nothing for sources that gain nothing by it. */
    void (*drawAhead)(kitvu_typefaces* typefaces, const uint32_t* characters, size_t count);

    /* The installed families that hold CJK, one a line ended by "\n": the family, a tab, its
     * kinds. The whole listing's length goes to `*length`; it is written to `text` when it
     * fits in `textSize` bytes with its zero byte. */
    int (*listTypefaces)(char* text, size_t textSize, size_t* length, char* problem,
                         size_t problemSize);
} kitvu_typeface_table;

/* The name of the module's one exported function, which returns its table (the same one for
 * the life of the process). */
#define KITVU_TYPEFACE_ENTRY "kitvu_typeface_table_get"
typedef const kitvu_typeface_table* (*kitvu_typeface_entry)(void);

#ifdef __cplusplus
}
#endif

#endif
