// How each text format writes a change of ink colour: the terminal's escape sequences at its
// depth, IRC's colour codes, or HTML spans with CSS colours; and how a line ends in the
// default colour again. The strings of one block's colours are made once per colour and
// looked up by the cell.
#pragma once

#include <optional>
#include <string>

#include "render/color.h"

namespace kitvu {

enum class ColorSyntax { none, terminal, irc, html };

class ColorCodes {
  public:
    ColorCodes(ColorSyntax syntax, ColorDepth depth, const std::optional<Color>& background);

    bool writes() const { return syntax_ != ColorSyntax::none; }
    // What starts a line (the background), what sets the ink, and what ends the ink that was
    // set (HTML's </span>), and what ends a line once anything was set.
    const std::string& lineStart() const { return lineStart_; }
    std::string inkStart(const Color& ink) const;
    const std::string& inkEnd() const { return inkEnd_; }
    const std::string& lineEnd() const { return lineEnd_; }

  private:
    ColorSyntax syntax_;
    ColorDepth depth_;
    std::optional<Color> background_;
    std::string lineStart_;
    std::string inkEnd_;
    std::string lineEnd_;
};

}  // namespace kitvu
