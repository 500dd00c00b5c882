#include "render/nfc_stage.h"

#include <vector>

#ifndef KITVU_WITHOUT_UNICODE_LIBRARIES
#include <utf8proc.h>
#endif

namespace kitvu {

#ifdef KITVU_WITHOUT_UNICODE_LIBRARIES

// The page hands the text over normalised already.
void NfcStage::character(char32_t c) {
    next_.character(c);
}
void NfcStage::invalidByte(std::uint8_t byte) {
    next_.invalidByte(byte);
}
void NfcStage::lineEnd() {
    next_.lineEnd();
}
void NfcStage::textEnd() {
    next_.textEnd();
}

#else

namespace {

// A run this long goes on at the next character that starts a cluster whatever follows it.
constexpr std::size_t runLimit = 256;

const utf8proc_property_t* propertyOf(char32_t c) {
    return utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
}

// Hangul vowel and trailing jamo compose with what comes before them although they are
// starters; utf8proc composes Hangul by rule, not through its composition table.
bool hangulFollower(char32_t c) {
    return (c >= 0x1161 && c <= 0x1175) || (c >= 0x11A8 && c <= 0x11C2);
}

}  // namespace

void NfcStage::character(char32_t c) {
    // One look at the character's properties decides both whether it may join the run and
    // whether normalisation may change anything. The unified ideographs of the first plane
    // (nearly every character of a Chinese text) are starters that neither compose nor
    // decompose: they are known without the look.
    bool starter = true;
    bool composes = false;
    bool work = false;
    if (!unifiedIdeograph(c)) {
        const utf8proc_property_t* p = propertyOf(c);
        starter = p->combining_class == 0;
        composes = p->comb_index != UINT16_MAX || hangulFollower(c);
        work = c >= 0x80 && (!starter || composes || p->decomp_seqindex != UINT16_MAX ||
                             (c >= 0x1100 && c <= 0x11FF));
    }
    if (!run_.empty() && starter && (!composes || run_.size() >= runLimit)) {
        if (run_.size() == 1 && !runNeedsWork_) {
            // The common case (one character a run, nothing to change): it goes on and c takes
            // its place.
            next_.character(run_[0]);
            run_[0] = c;
            runNeedsWork_ = work;
            return;
        }
        flush();
    }
    run_.push_back(c);
    // A Hangul syllable is composed already: it changes only with a final jamo after it, which
    // sets the flag itself (Korean text went through the whole normalisation syllable by
    // syllable).
    runNeedsWork_ = runNeedsWork_ || work;
}

void NfcStage::invalidByte(std::uint8_t byte) {
    flush();
    next_.invalidByte(byte);
}

void NfcStage::lineEnd() {
    flush();
    next_.lineEnd();
}

void NfcStage::textEnd() {
    flush();
    next_.textEnd();
}

void NfcStage::flush() {
    if (!runNeedsWork_) {
        for (const char32_t c : run_) {
            next_.character(c);
        }
        run_.clear();
        return;
    }
    // Decompose each character canonically, then let utf8proc reorder the marks and compose.
    std::vector<utf8proc_int32_t> buffer(run_.size() * 4 + 8);
    utf8proc_ssize_t used = 0;
    for (const char32_t c : run_) {
        int boundClass = 0;
        for (;;) {
            const utf8proc_ssize_t n =
                utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), buffer.data() + used,
                                        static_cast<utf8proc_ssize_t>(buffer.size()) - used,
                                        UTF8PROC_DECOMPOSE, &boundClass);
            if (n < 0) {
                buffer[static_cast<std::size_t>(used)] = static_cast<utf8proc_int32_t>(c);
                used += 1;
                break;
            }
            if (used + n <= static_cast<utf8proc_ssize_t>(buffer.size())) {
                used += n;
                break;
            }
            buffer.resize(buffer.size() * 2 + static_cast<std::size_t>(n));
        }
    }
    // The canonical order of marks, which utf8proc_decompose would make for a whole string.
    for (utf8proc_ssize_t i = 1; i < used; ++i) {
        for (utf8proc_ssize_t j = i; j > 0; --j) {
            const int before = propertyOf(static_cast<char32_t>(buffer[j - 1]))->combining_class;
            const int here = propertyOf(static_cast<char32_t>(buffer[j]))->combining_class;
            if (here == 0 || before <= here) {
                break;
            }
            std::swap(buffer[j - 1], buffer[j]);
        }
    }
    const utf8proc_ssize_t composed =
        utf8proc_normalize_utf32(buffer.data(), used, UTF8PROC_COMPOSE);
    run_.clear();
    runNeedsWork_ = false;
    for (utf8proc_ssize_t i = 0; i < composed; ++i) {
        next_.character(static_cast<char32_t>(buffer[static_cast<std::size_t>(i)]));
    }
}

#endif

}  // namespace kitvu
