// kitvu_face_compare FILE...: each file through the face stage of every phrase face twice, once
// with the build's tables (kitvu.faces) and once with OpenCC itself, as `kitvu render` would
// cut it into runs; prints, per file and face, the characters compared, the runs that differ
// (with the first few of them) and the nanoseconds per character of each. Exit status 1 when
// any run differs. bench/faces_vs_opencc.sh runs it over the real-text corpora.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codes/utf8.h"
#include "render/face_stage.h"
#include "render/face_table.h"
#include "render/text_decoder.h"
#include "support/opencc_reference.h"

namespace {

// The runs as the glyph stage would see them: the text between line ends and invalid bytes.
class Runs final : public kitvu::CharacterSink {
  public:
    void character(char32_t c) override { kitvu::utf8::append(current, c); }
    void invalidByte(std::uint8_t) override { end(); }
    void lineEnd() override { end(); }
    void textEnd() override { end(); }
    std::vector<std::string> runs;
    std::string current;

  private:
    void end() {
        runs.push_back(current);
        current.clear();
    }
};

// Counts each run the converter is handed and times the conversions.
class Timed final : public kitvu::FaceConverter {
  public:
    explicit Timed(const kitvu::FaceConverter& inner) : inner_(inner) {}
    std::string convert(const std::string& run) const override {
        const auto start = std::chrono::steady_clock::now();
        std::string out = inner_.convert(run);
        nanoseconds +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        return out;
    }
    mutable double nanoseconds = 0;

  private:
    const kitvu::FaceConverter& inner_;
};

class Opencc final : public kitvu::FaceConverter {
  public:
    explicit Opencc(const char* name) : opencc_(name) {}
    std::string convert(const std::string& run) const override { return opencc_.convert(run); }

  private:
    kitvu::test::OpenccReference opencc_;
};

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> through(const kitvu::FaceConverter& converter, const std::string& text) {
    Runs runs;
    kitvu::FaceStage stage(&converter, runs);
    kitvu::TextDecoder decoder(stage);
    decoder.write(text);
    decoder.finish();
    return runs.runs;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bytes = readWhole(KITVU_FACE_TABLE);
    std::string problem;
    const std::optional<kitvu::FaceTable> table = kitvu::FaceTable::open(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, problem);
    if (!table) {
        std::cerr << KITVU_FACE_TABLE << ": " << problem << "\n";
        return 1;
    }
    bool same = true;
    std::printf("%-28s %-5s %11s %8s %13s %13s\n", "file", "face", "characters", "differ",
                "table ns/ch", "OpenCC ns/ch");
    for (int i = 1; i < argc; ++i) {
        const std::string text = readWhole(argv[i]);
        std::size_t characters = 0;
        for (const char c : text) {
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }
        for (const char* name : {"t2s", "s2tw", "s2hk"}) {
            const std::unique_ptr<kitvu::FaceConverter> fromTable = table->converter(name);
            const Opencc opencc(name);
            const Timed timedTable(*fromTable);
            const Timed timedOpencc(opencc);
            const std::vector<std::string> mine = through(timedTable, text);
            const std::vector<std::string> theirs = through(timedOpencc, text);
            std::size_t differ = mine.size() == theirs.size() ? 0 : 1;
            for (std::size_t r = 0; r < std::min(mine.size(), theirs.size()); ++r) {
                if (mine[r] != theirs[r] && ++differ <= 3) {
                    std::fprintf(stderr, "%s %s run %zu:\n  OpenCC: %s\n  table:  %s\n", argv[i],
                                 name, r, theirs[r].c_str(), mine[r].c_str());
                }
            }
            same = same && differ == 0;
            std::string shown = argv[i];
            shown = shown.substr(shown.rfind('/') + 1);
            std::printf("%-28s %-5s %11zu %8zu %13.1f %13.1f\n", shown.c_str(), name, characters,
                        differ, timedTable.nanoseconds / static_cast<double>(characters),
                        timedOpencc.nanoseconds / static_cast<double>(characters));
        }
    }
    return same ? 0 : 1;
}
