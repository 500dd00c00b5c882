// The C door of the library (kitvu.h) over LibraryRenderer: C types in and out, memory from
// malloc for the caller to free with kitvu_free, and nothing thrown across.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "api/kitvu.h"
#include "api/library_renderer.h"

// The handle behind the C header's opaque type. It owns the C++ renderer, so deleting the handle
// frees both. The functions below use `renderer->renderer` without testing it, which holds because
// kitvu_renderer_new makes a handle only after make() has given a renderer.
struct kitvu_renderer {
    std::unique_ptr<kitvu::LibraryRenderer> renderer;
};

namespace {

// A copy of `bytes` from malloc with a NUL after them, or nullptr when memory runs out.
char* copyOut(const std::string& bytes) {
    // The extra byte is for the NUL. An empty text therefore still asks for one byte, and nullptr
    // from here means that memory ran out, not that there was nothing to copy.
    char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, bytes.data(), bytes.size());
        copy[bytes.size()] = '\0';
    }
    return copy;
}

// The place for a message is optional in the calls that take one, so the test for NULL is made
// here once. When the copy fails, *message becomes NULL.
void setMessage(char** message, const std::string& text) {
    if (message != nullptr) {
        *message = copyOut(text);
    }
}

// A plain cast, with no table between the two enums: the numbers of LibraryStatus must stay equal
// to those of kitvu_status, or callers would read the wrong status.
int status(kitvu::LibraryStatus status) {
    return static_cast<int>(status);
}

}  // namespace

extern "C" {

const char* kitvu_version(void) {
    return KITVU_LIBRARY_VERSION;
}

// Pairs with the malloc in copyOut. Whatever is handed to the caller for release has to come from
// malloc, never from new.
void kitvu_free(void* memory) {
    std::free(memory);
}

int kitvu_renderer_new(const char* const* options, size_t count, kitvu_renderer** renderer,
                       char** message) {
    // Cleared before any check, so that a caller may pass *message to kitvu_free after every
    // outcome, success included.
    if (message != nullptr) {
        *message = nullptr;
    }
    if (renderer == nullptr || (options == nullptr && count > 0)) {
        // This branch is also reached with a good `renderer` but NULL options and a count above 0;
        // the handle must then still be set to NULL.
        if (renderer != nullptr) {
            *renderer = nullptr;
        }
        setMessage(message, "kitvu_renderer_new: no place for the renderer, or no options");
        return KITVU_ERROR_USAGE;
    }
    *renderer = nullptr;
    try {
        std::vector<std::string> given;
        for (size_t i = 0; i < count; ++i) {
            if (options[i] == nullptr) {
                // The number in the message counts from 0: with {"style=half", NULL} it names
                // option 1.
                setMessage(message, "kitvu_renderer_new: option " + std::to_string(i) + " is NULL");
                return KITVU_ERROR_USAGE;
            }
            given.emplace_back(options[i]);
        }
        kitvu::LibraryRenderer::Made made = kitvu::LibraryRenderer::make(given);
        if (!made.renderer) {
            setMessage(message, made.message);
            return status(made.status);
        }
        *renderer = new kitvu_renderer{std::move(made.renderer)};
        return KITVU_OK;
    } catch (...) {
        // make() turns standard exceptions into a status itself, so what lands here comes mainly
        // from copying the options or allocating the handle.
        setMessage(message, "out of memory");
        return KITVU_ERROR_OUTPUT;
    }
}

void kitvu_renderer_free(kitvu_renderer* renderer) {
    delete renderer;
}

int kitvu_render(kitvu_renderer* renderer, const char* text, size_t length, char** art,
                 size_t* size) {
    if (art != nullptr) {
        *art = nullptr;
    }
    if (size != nullptr) {
        *size = 0;
    }
    // The outputs that exist have been emptied by now, so even a wrong call leaves *art NULL and
    // *size 0.
    if (renderer == nullptr || art == nullptr || size == nullptr ||
        (text == nullptr && length > 0)) {
        return KITVU_ERROR_USAGE;
    }
    try {
        std::string made;
        // The view carries the length, so a NUL inside the text does not end it. A NULL text gets
        // this far only with length 0 and becomes an empty view.
        const kitvu::LibraryStatus drawn =
            renderer->renderer->render(std::string_view(text == nullptr ? "" : text, length), made);
        // `missing` goes on with `ok`, because the art is complete in both cases; the status
        // returned at the end keeps them apart.
        if (drawn != kitvu::LibraryStatus::ok && drawn != kitvu::LibraryStatus::missing) {
            return status(drawn);
        }
        *art = copyOut(made);
        if (*art == nullptr) {
            return KITVU_ERROR_OUTPUT;
        }
        *size = made.size();
        return status(drawn);
    } catch (...) {
        return KITVU_ERROR_OUTPUT;
    }
}

// The pointer leads into the renderer's own message string, which the next call on the renderer
// clears or replaces.
const char* kitvu_renderer_message(const kitvu_renderer* renderer) {
    return renderer == nullptr ? "" : renderer->renderer->message().c_str();
}

const uint32_t* kitvu_renderer_missing(const kitvu_renderer* renderer, size_t* count) {
    if (renderer == nullptr) {
        if (count != nullptr) {
            *count = 0;
        }
        return nullptr;
    }
    const std::vector<std::uint32_t>& missing = renderer->renderer->missing();
    if (count != nullptr) {
        *count = missing.size();
    }
    // Points into the renderer's own list, so it must not be freed. For an empty list the pointer
    // says nothing, and callers must go by *count.
    return missing.data();
}

int kitvu_stream_begin(kitvu_renderer* renderer, kitvu_sink sink, void* context) {
    if (renderer == nullptr || sink == nullptr) {
        return KITVU_ERROR_USAGE;
    }
    try {
        // Turns the C convention round: the sink's 0 (go on) becomes true, and any other value
        // becomes false. Only the `context` pointer is kept, so what it points to has to live
        // until the stream ends or is replaced.
        return status(renderer->renderer->begin([sink, context](std::string_view bytes) {
            return sink(context, bytes.data(), bytes.size()) == 0;
        }));
    } catch (...) {
        return KITVU_ERROR_OUTPUT;
    }
}

int kitvu_stream_write(kitvu_renderer* renderer, const char* piece, size_t length) {
    if (renderer == nullptr || (piece == nullptr && length > 0)) {
        return KITVU_ERROR_USAGE;
    }
    try {
        return status(
            renderer->renderer->write(std::string_view(piece == nullptr ? "" : piece, length)));
    } catch (...) {
        return KITVU_ERROR_OUTPUT;
    }
}

int kitvu_stream_end(kitvu_renderer* renderer) {
    if (renderer == nullptr) {
        return KITVU_ERROR_USAGE;
    }
    try {
        return status(renderer->renderer->end());
    } catch (...) {
        return KITVU_ERROR_OUTPUT;
    }
}

int kitvu_typefaces(char** list, size_t* size, char** message) {
    if (message != nullptr) {
        *message = nullptr;
    }
    // The list is required, while `size` and `message` may each be NULL; the lines are
    // NUL-terminated, so they can be used without the size.
    if (list == nullptr) {
        setMessage(message, "kitvu_typefaces: no place for the list");
        return KITVU_ERROR_USAGE;
    }
    *list = nullptr;
    if (size != nullptr) {
        *size = 0;
    }
    try {
        std::string lines;
        std::string problem;
        if (!kitvu::libraryTypefaces(lines, problem)) {
            setMessage(message, problem);
            return KITVU_ERROR_DATA;
        }
        *list = copyOut(lines);
        if (*list == nullptr) {
            return KITVU_ERROR_OUTPUT;
        }
        if (size != nullptr) {
            *size = lines.size();
        }
        return KITVU_OK;
    } catch (...) {
        setMessage(message, "out of memory");
        return KITVU_ERROR_OUTPUT;
    }
}

}  // extern "C"
