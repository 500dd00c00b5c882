"""The C library, libkitvu.so.1, and the prototypes of the functions this package calls.

Loaded once, at import, by its soname: an installed package finds it through the dynamic
linker, a build tree through LD_LIBRARY_PATH. ctypes.CDLL (not PyDLL) lets go of the GIL for
the length of every call, so drawing never holds up the other threads.
"""

import ctypes
from ctypes import POINTER, c_char_p, c_int, c_size_t, c_uint32, c_void_p

# The statuses of kitvu.h.
OK = 0
ERROR_OPTION = 1
ERROR_DATA = 2
ERROR_MISSING = 3
ERROR_SINK = 4
ERROR_OUTPUT = 5
ERROR_USAGE = 6

try:
    lib = ctypes.CDLL("libkitvu.so.1")
except OSError as error:
    raise ImportError(
        f"kitvu: the C library libkitvu.so.1 cannot be loaded ({error}); install the "
        "libkitvu1 package, or put the folder that holds it in LD_LIBRARY_PATH"
    ) from error

# Where streamed art arrives: the bytes as an address, so that a NUL among them is kept.
Sink = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p, c_size_t)


def _prototype(name, result, *arguments):
    function = getattr(lib, name)
    function.restype = result
    function.argtypes = arguments
    return function


version = _prototype("kitvu_version", c_char_p)
free = _prototype("kitvu_free", None, c_void_p)
# Allocated texts come back as plain addresses (c_void_p), so that they can be given back to
# kitvu_free after they are copied.
renderer_new = _prototype(
    "kitvu_renderer_new", c_int, POINTER(c_char_p), c_size_t, POINTER(c_void_p), POINTER(c_void_p)
)
renderer_free = _prototype("kitvu_renderer_free", None, c_void_p)
render = _prototype(
    "kitvu_render", c_int, c_void_p, c_char_p, c_size_t, POINTER(c_void_p), POINTER(c_size_t)
)
renderer_message = _prototype("kitvu_renderer_message", c_char_p, c_void_p)
renderer_missing = _prototype(
    "kitvu_renderer_missing", POINTER(c_uint32), c_void_p, POINTER(c_size_t)
)
stream_begin = _prototype("kitvu_stream_begin", c_int, c_void_p, Sink, c_void_p)
stream_write = _prototype("kitvu_stream_write", c_int, c_void_p, c_char_p, c_size_t)
stream_end = _prototype("kitvu_stream_end", c_int, c_void_p)
typefaces = _prototype(
    "kitvu_typefaces", c_int, POINTER(c_void_p), POINTER(c_size_t), POINTER(c_void_p)
)


def take_text(address, size=None):
    """The bytes that the library allocated at `address` (up to the NUL when size is None),
    copied, and the allocation given back."""
    if not address:
        return b""
    try:
        return ctypes.string_at(address, -1 if size is None else size)
    finally:
        free(address)
