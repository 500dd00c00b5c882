// The page's PNG encoder, a module of its own that the page loads the first time a PNG is asked
// for, so that zlib and the encoder do not weigh on the page's first load: it takes the picture
// records that kitvu_render_file made with --format=png and the same options, and encodes them
// as kitvu render does.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/web_option_lines.h"
#include "batch/picture_png.h"
#include "batch/render_command_line.h"

namespace {

struct Encoded {
    std::string png;
    std::string error;
};

Encoded& encoded() {
    static Encoded last;
    return last;
}

// The PNG of `records`, as kitvu render encodes them; "" when it cannot be made (the reason in
// encoded().error).
std::string pictureOf(std::string_view records, const kitvu::RenderRequest& request) {
    // The encoder reads its records from a file and writes to another: both in memory here.
    const int in = ::open("/kitvu-records", O_RDWR | O_CREAT | O_TRUNC, 0600);
    const int out = ::open("/kitvu-picture.png", O_RDWR | O_CREAT | O_TRUNC, 0600);
    std::string png;
    if (in >= 0 && out >= 0 &&
        ::write(in, records.data(), records.size()) == static_cast<ssize_t>(records.size())) {
        const kitvu::RenderOptions& options = request.options;
        kitvu::PicturePngOptions picture;
        picture.scale = request.scale;
        picture.invert = options.invert;
        picture.lineGap = options.effects.lineGap;
        picture.vertical = options.effects.vertical;
        picture.frames = options.effects.frames;
        picture.color = options.effects.color;
        const kitvu::PngOutcome outcome =
            kitvu::writePicturePng(in, static_cast<long long>(records.size()), picture, out);
        if (outcome.kind == kitvu::PngOutcome::Kind::written) {
            png.resize(static_cast<std::size_t>(::lseek(out, 0, SEEK_END)));
            if (::pread(out, png.data(), png.size(), 0) != static_cast<ssize_t>(png.size())) {
                png.clear();
            }
        } else {
            encoded().error = "the PNG picture cannot be made" +
                              (outcome.why.empty() ? std::string() : ": " + outcome.why);
        }
    } else {
        encoded().error = "the PNG picture cannot be made: no room for its rows";
    }
    for (const int fd : {in, out}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ::unlink("/kitvu-records");
    ::unlink("/kitvu-picture.png");
    return png;
}

}  // namespace

// The PNG of the `size` bytes of picture records at `records` for the choices `options` (as
// given to kitvu_render_file, one a line): its bytes, kitvu_picture_size() of them, valid until
// the next call; nullptr when it cannot be made (kitvu_picture_error says why).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_picture_png(const char* records, int size,
                                                              const char* options) {
    Encoded& last = encoded();
    last.png.clear();
    last.error.clear();
    const kitvu::ParsedRenderCommandLine parsed =
        kitvu::parseRenderCommandLine(kitvu::optionLines(options));
    if (!parsed.error.empty()) {
        last.error = parsed.error;
        return nullptr;
    }
    last.png = pictureOf({records, static_cast<std::size_t>(size < 0 ? 0 : size)}, parsed.request);
    return last.png.empty() ? nullptr : last.png.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int kitvu_picture_size() {
    return static_cast<int>(encoded().png.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* kitvu_picture_error() {
    return encoded().error.c_str();
}
