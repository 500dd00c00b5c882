// Which installed typeface draws `kitvu render` at a size, from what the user asked (a family
// name, a generic name, or nothing) and what fontconfig says is installed. Pure: the list of
// faces comes in, a choice and what to tell the user go out.
//
// With nothing asked: at a size where an installed Song face has a hand-made bitmap strike
// (WenQuanYi Bitmap Song first, then a strike embedded in a Song outline font such as AR PL
// UMing's), that strike; at other sizes a Song/Ming outline (Noto Serif CJK, else AR PL UMing,
// else any CJK outline); with no CJK typeface at all, Unifont drawn at the size. Generic
// names (song/serif/ming, hei/sans, kai) choose within their group the same way.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kitvu {

struct InstalledFace {
    std::string family;
    std::string file;
    int index = 0;          // the face within a collection (TTC)
    bool scalable = false;  // an outline font
    bool holdsCjk = false;
    // Pixel sizes of its bitmap strikes. What an outline font embeds only the file tells, which
    // costs reading it: `embeddedStrikes`, when set, reads them the first time they are wanted
    // (through strikesOf), so that a choice reads only the files it considers.
    mutable std::vector<int> strikes;
    mutable std::function<std::vector<int>()> embeddedStrikes;
};

// The strikes of the face that can be drawn with: from 1 pixel to largestStrike, whatever the
// file claims.
inline constexpr int largestStrike = 1024;
const std::vector<int>& strikesOf(const InstalledFace& face);

struct TypefaceChoice {
    const InstalledFace* face = nullptr;  // null: Unifont draws everything (or an error)
    int drawSize = 0;    // the size the face is drawn at; the cells are then scaled to the size
    std::string notice;  // said once on standard error; empty: nothing to say
    std::string error;   // the typeface asked for cannot be had
};

// The forms a text is written in, for the families that come in one per region (Noto CJK's SC,
// TC, HK and JP; AR PL's CN, TW and HK): simplified (the default), Taiwan's, Hong Kong's or
// Japanese. A family of another region's forms is still taken where the region's is missing.
enum class TypefaceRegion { simplified, taiwan, hongkong, japan };

// `asked` empty: the default for the size.
TypefaceChoice chooseTypeface(int size, std::string_view asked,
                              std::span<const InstalledFace> faces,
                              TypefaceRegion region = TypefaceRegion::simplified);

// The one face given (a font file the user names, whatever its family is called) at a size:
// its strike of the size or its outline, else its best strike scaled, said in the notice; an
// error when it has neither.
TypefaceChoice chooseSizeOf(int size, const InstalledFace& face);

// The families that hold CJK, once each in the order given, with their kinds: "outline",
// "bitmap 12 13 px" or both, tab-separated, as --list-typefaces prints them.
std::vector<std::string> typefaceListing(std::span<const InstalledFace> faces);

}  // namespace kitvu
