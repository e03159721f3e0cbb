#pragma once
// The command line of the denoise program: one single-strength or level run
// on a media file, its result printed as one line of JSON.
#include <string>
#include <variant>
#include <vector>

#include "denoise/option_parser.hpp"
#include "denoise/pipeline.hpp"

namespace denoise {

struct Command {
  std::string media;
  double start = 0.0;
  double end = 0.0;
  double strength = 70.0;
  std::string out_dir;
  std::string tag;
  std::string streams = "1";
  std::string levels;
};

// The command's parser, for the program named `prog`.
OptionParser command_parser(const std::string& prog);

// Parses the arguments after the program name.
std::variant<Command, ParseExit> parse_command(const std::string& prog, const std::vector<std::string>& args,
                                               int columns);

// Runs the command and returns its result line, line break included.
std::string run_command(const Places& places, const Command& command, const Limits& limits = {});

}  // namespace denoise
