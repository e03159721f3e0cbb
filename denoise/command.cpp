/*
 * Turns program arguments into a Command and a Command into one line of JSON. parse_command yields
 * either the filled Command or the ParseExit its caller must act on. run_command then cleans at
 * several levels or at one strength, depending on whether the levels text is empty, and adds the
 * stream count to either result.
 */
#include "denoise/command.hpp"

#include "common/json.hpp"
#include "common/numtext.hpp"
#include "common/pytext.hpp"

namespace denoise {

namespace {

// The text split at every ",", each item converted with int(); empty items
// are skipped or, when `keep_empty`, converted too (and so refused).
std::vector<std::int64_t> int_list(const std::string& text, bool keep_empty) {
  std::vector<std::int64_t> out;
  std::size_t i = 0;
  while (true) {
    std::size_t comma = text.find(',', i);
    std::string item = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    // For "1,,3" this gives 1 and 3 when empty items are skipped; with keep_empty the middle item
    // goes to int_from_text and is refused. A text without a comma is a single item.
    if (keep_empty || !item.empty()) out.push_back(ox::int_from_text(item));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return out;
}

ox::Json path_list(const std::vector<std::string>& files) {
  ox::JsonArray out;
  for (const std::string& f : files) out.emplace_back(f);
  return out;
}

}  // namespace

OptionParser command_parser(const std::string& prog) {
  OptionParser parser(prog);
  parser.add_positional("media");
  parser.add_option("--start", ValueType::Float);
  parser.add_option("--end", ValueType::Float);
  parser.add_option("--strength", ValueType::Float);
  parser.add_option("--out-dir", ValueType::Text, true);
  parser.add_option("--tag", ValueType::Text, true);
  parser.add_option("--streams", ValueType::Text);
  parser.add_option("--levels", ValueType::Text);
  return parser;
}

std::variant<Command, ParseExit> parse_command(const std::string& prog, const std::vector<std::string>& args,
                                               int columns) {
  auto parsed = command_parser(prog).parse(args, columns);
  if (auto* exit = std::get_if<ParseExit>(&parsed)) return *exit;
  const ParsedArgs& a = std::get<ParsedArgs>(parsed);
  Command c;
  auto text = [&](const char* dest, std::string& field) {
    // A name absent from the parsed map leaves the field alone, so the defaults in Command apply
    // to options that were not given.
    if (auto it = a.text.find(dest); it != a.text.end()) field = it->second;
  };
  auto number = [&](const char* dest, double& field) {
    if (auto it = a.number.find(dest); it != a.number.end()) field = it->second;
  };
  text("media", c.media);
  number("start", c.start);
  number("end", c.end);
  number("strength", c.strength);
  text("out_dir", c.out_dir);
  text("tag", c.tag);
  text("streams", c.streams);
  text("levels", c.levels);
  return c;
}

std::string run_command(const Places& places, const Command& c, const Limits& limits) {
  // An end that is not after the start selects ten minutes from the start: start 30 with the
  // default end 0 gives 630.
  double end = c.end > c.start ? c.end : c.start + 600.0;
  // Converted before any cleaning, so a malformed stream list fails without work being done.
  std::vector<std::int64_t> sl = int_list(c.streams, false);
  // The list is captured by value, so the request stays valid however long it is held and can be
  // called more than once.
  StreamRequest streams = [sl] { return sl; };
  ox::JsonObject result;
  // A levels text takes precedence: the strength is then not used and "atten" is not reported.
  if (!c.levels.empty()) {
    std::vector<std::int64_t> strengths = int_list(c.levels, true);
    ox::JsonObject levels;
    // JSON object keys are text, hence the conversion of each strength.
    for (auto& [st, files] : clean_levels(places, c.media, c.start, end, strengths, c.out_dir, c.tag, streams, limits))
      levels.emplace_back(std::to_string(st), path_list(files));
    result.emplace_back("levels", std::move(levels));
  } else {
    std::vector<std::string> files = clean(places, c.media, c.start, end, c.strength, c.out_dir, c.tag, streams, limits);
    result.emplace_back("files", path_list(files));
    result.emplace_back("atten", atten_db(c.strength));
  }
  result.emplace_back("n", static_cast<std::int64_t>(count_streams(places, c.media)));
  return ox::json_dump(ox::Json(std::move(result))) + "\n";
}

}  // namespace denoise
