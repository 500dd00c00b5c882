/* The seam between the program and the window module, the shared object that holds the window
 * presenter and everything it links (SDL2 and the many libraries that SDL2 brings). The program
 * opens the module at run time only when it shows a window, so that headless and terminal runs
 * load none of those libraries.
 *
 * The seam is plain C: a table of functions over a 640 x 480 pixel buffer, key and pointer
 * events and the bell. No C++ object, allocation or exception crosses it, so that each side
 * may carry its own C++ run-time (the program links its own statically). A window is an
 * opaque handle made and ended by the module; every buffer is the caller's. */
#ifndef KITVU_WINDOW_MODULE_H
#define KITVU_WINDOW_MODULE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised with every change of the table or its events, so that a program never drives a module
 * left over from another build. */
#define KITVU_WINDOW_TABLE_VERSION 2

/* The surface the module shows: one byte per pixel, 0 black and 1 white, row by row. */
#define KITVU_WINDOW_WIDTH 640
#define KITVU_WINDOW_HEIGHT 480

typedef struct kitvu_window kitvu_window;

enum kitvu_window_event_type {
    KITVU_WINDOW_EVENT_NONE = 0,
    /* A key as a DOS keyboard gives it: `code` its character code, or 0 and `scan` its scan
     * code for a key without one. */
    KITVU_WINDOW_EVENT_KEY = 1,
    /* A mouse button pressed over the surface: `x`, `y` in surface pixels (0..639, 0..479),
     * `button` 1 left, 2 middle, 3 right. Presses on the black bars are not reported. */
    KITVU_WINDOW_EVENT_CLICK = 2,
    /* The wheel turned over the window: `wheel` positive away from the user, negative towards;
       `x`, `y` where the mouse is, in surface pixels. */
    KITVU_WINDOW_EVENT_WHEEL = 3
};

typedef struct kitvu_window_event {
    int32_t type; /* an enum kitvu_window_event_type */
    uint8_t code;
    uint8_t scan;
    int16_t x;
    int16_t y;
    int16_t button;
    int32_t wheel;
} kitvu_window_event;

typedef struct kitvu_window_table {
    uint32_t version;   /* KITVU_WINDOW_TABLE_VERSION */
    uint32_t tableSize; /* sizeof(kitvu_window_table) of the module's build */

    /* Whether a window can be opened now: really opens the display (SDL's video, which on X11
     * is the connection to the server) and closes it again. 1 when it can; 0 when not, with the
     * reason in `why` (at most `whySize` bytes, ended by a zero byte). */
    int (*canOpenDisplay)(char* why, size_t whySize);

    /* Opens the window, showing a black surface; null when it cannot, with the reason in `why`. */
    kitvu_window* (*open)(char* why, size_t whySize);
    /* Closes the window and frees it; null is allowed. */
    void (*close)(kitvu_window* window);

    /* Shows `pixels` (KITVU_WINDOW_WIDTH x KITVU_WINDOW_HEIGHT bytes); only what changed since
     * the last call is drawn. */
    void (*present)(kitvu_window* window, const uint8_t* pixels);

    /* Takes the oldest waiting event into `event`: 1, or 0 when none is waiting. Never waits. */
    int (*nextEvent)(kitvu_window* window, kitvu_window_event* event);
    /* Sleeps until an event may be waiting or `seconds` have passed. */
    void (*wait)(kitvu_window* window, double seconds);
    /* 1 once the window was closed (by the user or another client) and every key before that
     * was taken. */
    int (*ended)(const kitvu_window* window);

    void (*bell)(kitvu_window* window);

    /* The window's X11 id, for tools and tests; 0 when not on X11. */
    uint64_t (*nativeWindow)(const kitvu_window* window);
} kitvu_window_table;

/* The name of the module's one exported function, which returns its table (the same one for
 * the life of the process). */
#define KITVU_WINDOW_ENTRY "kitvu_window_table_get"
typedef const kitvu_window_table* (*kitvu_window_entry)(void);

#ifdef __cplusplus
}
#endif

#endif
