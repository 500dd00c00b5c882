#include "font/typeface_choice.h"

#include <algorithm>
#include <map>
#include <set>

#include "codes/shown_value.h"

namespace kitvu {

namespace {

// Names and families are compared without regard to case, but fragments are searched for in a
// lowered name, so they must be written in lower case.
struct Group {
    std::vector<std::string_view> names;      // generic names the user may type
    std::vector<std::string_view> families;   // the best of the group first
    std::vector<std::string_view> fragments;  // any other family whose name holds one
    std::string_view label;
    std::string_view package;  // a Debian package that brings one
};

const Group songGroup{{"song", "serif", "ming"},
                      {"WenQuanYi Bitmap Song", "Noto Serif CJK SC", "Noto Serif CJK TC",
                       "Noto Serif CJK HK", "Noto Serif CJK JP", "Noto Serif CJK KR",
                       "Source Han Serif SC", "AR PL UMing CN", "AR PL UMing TW", "AR PL UMing HK",
                       "AR PL UMing TW MBE", "AR PL SungtiL GB", "AR PL Mingti2L Big5"},
                      {"serif", "ming", "song", "sung"},
                      "Song",
                      "fonts-arphic-uming"};
const Group heiGroup{{"hei", "sans"},
                     {"Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Sans CJK HK",
                      "Noto Sans CJK JP", "Noto Sans CJK KR", "Source Han Sans SC",
                      "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Droid Sans Fallback"},
                     {"sans", "hei", "gothic"},
                     "Hei",
                     "fonts-wqy-zenhei"};
const Group kaiGroup{{"kai"},
                     {"AR PL UKai CN", "AR PL UKai TW", "AR PL UKai HK", "AR PL UKai TW MBE",
                      "LXGW WenKai", "AR PL KaitiM GB", "AR PL KaitiM Big5"},
                     {"kai"},
                     "Kai",
                     "fonts-arphic-ukai"};

// Changes ASCII letters only, whatever the locale; the other bytes of a name stay as they are and
// must match exactly.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    return lower(a) == lower(b);
}

bool hasStrike(const InstalledFace& face, int size) {
    const std::vector<int>& strikes = strikesOf(face);
    return std::find(strikes.begin(), strikes.end(), size) != strikes.end();
}

bool isUnifont(const InstalledFace& face) {
    return lower(face.family).starts_with("unifont");
}

// The endings by which a family names its region's forms, the region's own first.
std::vector<std::string_view> regionEndings(TypefaceRegion region) {
    switch (region) {
        case TypefaceRegion::taiwan:
            return {" TC", " TW"};
        case TypefaceRegion::hongkong:
            return {" HK", " TC", " TW"};  // Taiwan's forms are the nearer where Hong Kong's lack
        case TypefaceRegion::japan:
            return {" JP"};
        case TypefaceRegion::simplified:
            break;
    }
    return {" SC", " CN"};
}

// The same family in the forms of the region ("Noto Serif CJK SC" -> "Noto Serif CJK TC",
// "AR PL UMing CN" -> "AR PL UMing TW"); the family itself when it names no region.
std::vector<std::string> regionVariants(std::string_view family, TypefaceRegion region) {
    // The endings exclude one another, so at most one matches. The variants are candidates, not
    // names known to exist: "AR PL UMing HK" gives for Taiwan "AR PL UMing TC" and "AR PL UMing
    // TW", and one that is not installed simply matches no face.
    for (const std::string_view ending : {" SC", " TC", " HK", " JP", " KR", " CN", " TW"}) {
        if (family.ends_with(ending)) {
            std::vector<std::string> variants;
            const std::string_view base = family.substr(0, family.size() - ending.size());
            for (const std::string_view wanted : regionEndings(region)) {
                variants.push_back(std::string(base) + std::string(wanted));
            }
            return variants;
        }
    }
    return {std::string(family)};
}

bool endsWithRegion(std::string_view family, TypefaceRegion region) {
    for (const std::string_view ending : regionEndings(region)) {
        if (lower(family).ends_with(lower(ending))) {
            return true;
        }
    }
    return false;
}

// The CJK faces of a group, the group's own families first in their order (each in the
// region's forms first), then the others whose names hold one of its fragments, in the order
// installed.
std::vector<const InstalledFace*> groupFaces(const Group& group,
                                             std::span<const InstalledFace> faces,
                                             TypefaceRegion region) {
    std::vector<const InstalledFace*> ordered;
    std::set<const InstalledFace*> taken;
    for (const std::string_view listed : group.families) {
        std::vector<std::string> names = regionVariants(listed, region);
        names.emplace_back(listed);
        for (const std::string& family : names) {
            for (const InstalledFace& face : faces) {
                // For Taiwan, "Noto Serif CJK SC" and "Noto Serif CJK TC" both lead to the TC
                // faces; the set lets a face in once, at its earliest place. The insertion stands
                // last in the condition so that only a face that matches is marked.
                if (face.holdsCjk && sameName(face.family, family) && taken.insert(&face).second) {
                    ordered.push_back(&face);
                }
            }
        }
    }
    for (const InstalledFace& face : faces) {
        if (!face.holdsCjk || isUnifont(face) || taken.count(&face) != 0) {
            continue;
        }
        const std::string name = lower(face.family);
        for (const std::string_view fragment : group.fragments) {
            if (name.find(fragment) != std::string::npos) {
                ordered.push_back(&face);
                taken.insert(&face);
                break;
            }
        }
    }
    return ordered;
}

// A strike of exactly the size first, then an outline.
const InstalledFace* bestAtSize(const std::vector<const InstalledFace*>& candidates, int size) {
    // All candidates are tried for a strike before an outline is considered: at 16 pixels a late
    // candidate with a 16-pixel strike beats an outline at the head of the list. The search stops
    // at the first hit, so the strikes of later faces are not read.
    for (const InstalledFace* face : candidates) {
        if (hasStrike(*face, size)) {
            return face;
        }
    }
    for (const InstalledFace* face : candidates) {
        if (face->scalable) {
            return face;
        }
    }
    return nullptr;
}

std::string timesWord(int factor) {
    switch (factor) {
        case 2:
            return "twice";
        case 3:
            return "three times";
        case 4:
            return "four times";
        default:
            return std::to_string(factor) + " times";
    }
}

// How cells drawn at `from` pixels reach `size`, for the user.
std::string scalingWords(int from, int size) {
    // From 16 to 48 the remainder is 0 and the factor 3, "drawn three times as large"; from 16 to
    // 24 the remainder is 8, so "scaled to 24 pixels". Both callers ask only when the two sizes
    // differ.
    if (size % from == 0) {
        return "drawn " + timesWord(size / from) + " as large";
    }
    return "scaled to " + std::to_string(size) + " pixels";
}

// A face of bitmaps only, at a size it has no strike of: the strike that reaches the size by a
// whole factor, the largest such, else the largest strike below the size, else the smallest;
// 0 (and `chosen` untouched) when the faces have no strike at all.
int strikeFor(const std::vector<const InstalledFace*>& faces, int size,
              const InstalledFace*& chosen) {
    int best = 0;
    auto consider = [&](auto accept) {
        for (const InstalledFace* face : faces) {
            for (const int strike : strikesOf(*face)) {
                if (accept(strike) && strike > best) {
                    best = strike;
                    chosen = face;
                }
            }
        }
    };
    consider([&](int strike) { return size % strike == 0; });
    if (best == 0) {
        consider([&](int strike) { return strike < size; });
    }
    if (best == 0) {
        int smallest = 0;
        for (const InstalledFace* face : faces) {
            for (const int strike : strikesOf(*face)) {
                if (smallest == 0 || strike < smallest) {
                    smallest = strike;
                    chosen = face;
                }
            }
        }
        best = smallest;
    }
    return best;
}

TypefaceChoice unifontOnly(int size) {
    TypefaceChoice choice;
    choice.drawSize = 16;
    if (size != 16) {
        choice.notice =
            "no CJK typeface for " + std::to_string(size) +
            " pixels is installed; the 16-pixel glyphs of kitvu.fnt and GNU Unifont are " +
            scalingWords(16, size);
    }
    return choice;
}

// The faces of one family (or the one file given) at a size: a strike of the size or an outline,
// else the best strike, scaled and said.
TypefaceChoice drawnAt(int size, const std::vector<const InstalledFace*>& matched) {
    TypefaceChoice choice;
    choice.face = bestAtSize(matched, size);
    choice.drawSize = size;
    if (choice.face == nullptr) {
        choice.drawSize = strikeFor(matched, size, choice.face);
        if (choice.face == nullptr) {
            choice.error = shownValue(matched.front()->family) + " holds no glyphs of any size";
            return choice;
        }
        choice.notice = shownValue(choice.face->family) + " has no " + std::to_string(size) +
                        "-pixel glyphs; its " + std::to_string(choice.drawSize) +
                        "-pixel glyphs are " + scalingWords(choice.drawSize, size);
    }
    return choice;
}

TypefaceChoice fromFamily(int size, std::string_view asked, std::span<const InstalledFace> faces,
                          TypefaceRegion region) {
    std::vector<const InstalledFace*> matched;
    for (const InstalledFace& face : faces) {
        if (sameName(face.family, asked)) {
            matched.push_back(&face);
        }
    }
    if (matched.empty()) {
        // "Noto Serif CJK" names the family of all its regions: the region's own first.
        const std::string prefix = lower(asked);
        std::string family;
        for (const InstalledFace& face : faces) {
            const std::string name = lower(face.family);
            if (prefix.empty() || !name.starts_with(prefix)) {
                continue;
            }
            if (family.empty() || endsWithRegion(face.family, region)) {
                family = face.family;
                if (endsWithRegion(face.family, region)) {
                    break;
                }
            }
        }
        for (const InstalledFace& face : faces) {
            if (!family.empty() && face.family == family) {
                matched.push_back(&face);
            }
        }
    }
    if (matched.empty()) {
        TypefaceChoice choice;
        choice.error = "no typeface named \"" + shownValue(asked) +
                       "\" is installed ('kitvu render --list-typefaces' lists those that are)";
        return choice;
    }
    return drawnAt(size, matched);
}

}  // namespace

const std::vector<int>& strikesOf(const InstalledFace& face) {
    if (face.embeddedStrikes) {
        const std::vector<int> embedded = face.embeddedStrikes();
        face.strikes.insert(face.strikes.end(), embedded.begin(), embedded.end());
        face.embeddedStrikes = nullptr;
    }
    // A font may claim a strike of no pixels (a BDF of PIXEL_SIZE 0 and POINT_SIZE 0) or of
    // more than any glyph is drawn at; neither is a size to draw or scale from.
    std::erase_if(face.strikes, [](int strike) { return strike < 1 || strike > largestStrike; });
    return face.strikes;
}

TypefaceChoice chooseSizeOf(int size, const InstalledFace& face) {
    return drawnAt(size, {&face});
}

TypefaceChoice chooseTypeface(int size, std::string_view asked,
                              std::span<const InstalledFace> faces, TypefaceRegion region) {
    const Group* group = asked.empty() ? &songGroup : nullptr;
    // An empty name equals none of the listed names, so the Song group set above stays. The loop
    // runs on after a match, so a name must not stand in two groups, or the later group would win.
    for (const Group* candidate : {&songGroup, &heiGroup, &kaiGroup}) {
        for (const std::string_view name : candidate->names) {
            if (sameName(asked, name)) {
                group = candidate;
            }
        }
    }
    if (group == nullptr) {
        return fromFamily(size, asked, faces, region);
    }
    TypefaceChoice choice;
    choice.drawSize = size;
    choice.face = bestAtSize(groupFaces(*group, faces, region), size);
    if (choice.face != nullptr) {
        return choice;
    }
    // A generic name asked for fails here instead of bringing a face of another group; only the
    // default goes on to other outlines and Unifont.
    if (!asked.empty()) {
        choice.error = "no " + std::string(group->label) + " typeface is installed (" +
                       std::string(group->package) + " has one)";
        return choice;
    }
    for (const InstalledFace& face : faces) {
        if (face.holdsCjk && face.scalable && !isUnifont(face)) {
            choice.face = &face;
            return choice;
        }
    }
    return unifontOnly(size);
}

std::vector<std::string> typefaceListing(std::span<const InstalledFace> faces) {
    struct Kinds {
        bool outline = false;
        std::set<int> strikes;
    };
    std::map<std::string, Kinds> families;
    for (const InstalledFace& face : faces) {
        if (!face.holdsCjk || (!face.scalable && strikesOf(face).empty())) {
            continue;  // nothing to draw with
        }
        Kinds& kinds = families[face.family];
        kinds.outline = kinds.outline || face.scalable;
        kinds.strikes.insert(strikesOf(face).begin(), strikesOf(face).end());
    }
    std::vector<std::string> lines;
    for (const auto& [family, kinds] : families) {
        std::string line = family + "\t";
        if (kinds.outline) {
            line += "outline";
        }
        if (!kinds.strikes.empty()) {
            line += kinds.outline ? ", bitmap" : "bitmap";
            for (const int strike : kinds.strikes) {
                line += " " + std::to_string(strike);
            }
            line += " px";
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace kitvu
