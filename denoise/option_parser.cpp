/*
 * Turns a command line into stored values, or into the text and status with which the program
 * should end. parse first classifies the arguments into a pattern string, one letter per argument,
 * then walks that pattern and hands values to options and positionals. Command-line errors and the
 * help request are thrown inside parse and come back as its return value. Found options point into
 * the argument list, so that list must not change during a parse. The usage and help texts are
 * laid out from the same list.
 */
#include "denoise/option_parser.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/error.hpp"
#include "common/paths.hpp"
#include "common/numtext.hpp"
#include "common/pytext.hpp"
#include "common/terminal.hpp"

namespace denoise {

namespace {

// A command-line error, reported with the usage.
struct BadCommandLine {
  std::string message;
};

std::string upper_dest(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// "-5", "-.5", "-1.5": what the parser takes for a value, not an option.
bool negative_number(const std::string& s) {
  if (s.size() < 2 || s[0] != '-') return false;
  std::size_t dot = s.find('.');
  auto digits = [](std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string_view body = std::string_view(s).substr(1);
  if (dot == std::string::npos) return digits(body);
  // The body lacks the minus sign, so the fraction starts at index dot in it. For "-1.5" dot is 2,
  // left is "1" and right is "5"; "-5." is refused because right is empty.
  std::string_view left = body.substr(0, dot - 1), right = body.substr(dot);
  return digits(left) && !right.empty() && digits(right);
}

// Greedy word wrapping of a help text, as textwrap.wrap does for plain words.
std::vector<std::string> wrap_words(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : ox::split_ws(text)) {
    // A word longer than the width still gets a line of its own, unsplit. At width 11 the help
    // sentence wraps to "show this", "help", "message and" and "exit".
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The usage's parts laid out in lines of at most `text_width` characters.
std::vector<std::string> usage_lines(const std::vector<std::string>& parts, const std::string& indent,
                                     std::size_t text_width, const std::string* prefix) {
  std::vector<std::string> lines;
  std::vector<std::string> line;
  // One less than the starting column, because each part adds its size plus one for a space and
  // the first has none before it: after "usage: " a four-letter program name gives 6 + 4 + 1 = 11.
  std::size_t line_len = (prefix ? prefix->size() : indent.size()) - 1;
  auto flush = [&] {
    std::string text = indent;
    for (std::size_t i = 0; i < line.size(); ++i) text += (i ? " " : "") + line[i];
    lines.push_back(text);
    line.clear();
  };
  for (const std::string& part : parts) {
    if (line_len + 1 + part.size() > text_width && !line.empty()) {
      flush();
      line_len = indent.size() - 1;
    }
    line.push_back(part);
    line_len += part.size() + 1;
  }
  if (!line.empty()) flush();
  // The caller prints the prefix where the first line's indent would be.
  if (prefix && !lines.empty()) lines[0] = lines[0].substr(indent.size());
  return lines;
}

}  // namespace

std::string OptionParser::Argument::name() const {
  if (flag.empty()) return metavar;
  return is_help ? "-h/--help" : flag;
}

std::string OptionParser::Argument::invocation() const {
  if (flag.empty()) return metavar;
  return is_help ? "-h, --help" : flag + " " + metavar;
}

void OptionParser::add_positional(const std::string& name) {
  // The empty flag is what marks a positional in the other methods.
  arguments_.push_back({"", name, name, ValueType::Text, true, false});
}

void OptionParser::add_option(const std::string& flag, ValueType type, bool required) {
  // "--out-dir" is stored under "out_dir" and shown as "OUT_DIR". A flag of fewer than two
  // characters would make substr throw.
  std::string dest = flag.substr(2);
  std::replace(dest.begin(), dest.end(), '-', '_');
  arguments_.push_back({flag, dest, upper_dest(dest), type, required, false});
}

// Returns nothing for an argument to be read as a value, and a Found with a null arg for one that
// looks like an option but matches none. The order of the tests decides the outcome.
std::optional<OptionParser::Found> OptionParser::classify(const std::string& arg) const {
  if (arg.empty() || arg[0] != '-') return std::nullopt;
  // Every option string with its argument, in the order they were added.
  std::vector<std::pair<std::string, const Argument*>> strings;
  for (const Argument& a : arguments_) {
    if (a.is_help) {
      strings.emplace_back("-h", &a);
      strings.emplace_back("--help", &a);
    } else if (!a.flag.empty()) {
      strings.emplace_back(a.flag, &a);
    }
  }
  auto exact = [&](const std::string& s) -> const Argument* {
    for (const auto& [option, a] : strings)
      if (option == s) return a;
    return nullptr;
  };
  // A full match wins before prefixes are tried, so with "--in" and "--in-dir" both added, "--in"
  // is not ambiguous.
  if (const Argument* a = exact(arg)) return Found{a, arg, std::nullopt};
  if (arg.size() == 1) return std::nullopt;
  // Only the first "=" splits: "--opt=a=b" carries "a=b", and "--opt=" carries an empty value,
  // which still counts as given.
  std::size_t eq = arg.find('=');
  if (eq != std::string::npos) {
    if (const Argument* a = exact(arg.substr(0, eq))) return Found{a, arg.substr(0, eq), arg.substr(eq + 1)};
  }

  std::vector<Found> matches;
  if (arg[1] == '-') {
    std::string prefix = eq == std::string::npos ? arg : arg.substr(0, eq);
    std::optional<std::string> value;
    if (eq != std::string::npos) value = arg.substr(eq + 1);
    for (const auto& [option, a] : strings)
      if (option.starts_with(prefix)) matches.push_back({a, option, value});
  } else {
    // "-hX" is read as "-h" with "X" attached; consume_option decides whether that is allowed.
    std::string short_prefix = arg.substr(0, 2);
    for (const auto& [option, a] : strings) {
      if (option == short_prefix)
        matches.push_back({a, option, arg.substr(2)});
      else if (option.starts_with(arg))
        matches.push_back({a, option, std::nullopt});
    }
  }
  if (matches.size() > 1) {
    std::string names;
    for (const Found& m : matches) names += (names.empty() ? "" : ", ") + m.option;
    throw BadCommandLine{"ambiguous option: " + arg + " could match " + names};
  }
  if (matches.size() == 1) return matches[0];
  // Reached only when no option matched, so "-5" can serve as a value. Text with a space in it is
  // likewise taken as a value.
  if (negative_number(arg)) return std::nullopt;
  if (arg.find(' ') != std::string::npos) return std::nullopt;
  return Found{nullptr, arg, std::nullopt};
}

ParseExit OptionParser::error(const std::string& message, int columns) const {
  return {2, "", usage(columns) + prog_ + ": error: " + message + "\n"};
}

// Classification finishes before anything is consumed, so an ambiguous option is reported even
// when -h comes before it.
std::variant<ParsedArgs, ParseExit> OptionParser::parse(const std::vector<std::string>& args, int columns) const {
  try {
    // 'O' an option, 'A' a value or positional, '-' the "--" that ends the
    // options.
    std::string pattern;
    std::map<std::size_t, Found> options;
    bool after_dashes = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (after_dashes) {
        // A second "--" also lands here and is an ordinary value.
        pattern += 'A';
      } else if (args[i] == "--") {
        pattern += '-';
        after_dashes = true;
      } else if (std::optional<Found> found = classify(args[i])) {
        options.emplace(i, *found);
        pattern += 'O';
      } else {
        pattern += 'A';
      }
    }

    ParsedArgs parsed;
    std::vector<const Argument*> seen;
    std::vector<std::string> extras;
    std::vector<const Argument*> positionals;
    for (const Argument& a : arguments_)
      if (a.flag.empty()) positionals.push_back(&a);
    std::size_t next_positional = 0;

    // A repeated option overwrites its earlier value, so the last one wins.
    auto take = [&](const Argument& a, const std::string& value) {
      seen.push_back(&a);
      if (a.type == ValueType::Float) {
        try {
          parsed.number[a.dest] = ox::float_from_text(value);
        } catch (const ox::Error&) {
          throw BadCommandLine{"argument " + a.name() + ": invalid float value: " + ox::str_repr(value)};
        }
      } else {
        parsed.text[a.dest] = value;
      }
    };
    // Each positional takes one value, with "--" markers around it dropped.
    auto consume_positionals = [&](std::size_t start) {
      while (next_positional < positionals.size()) {
        std::size_t i = start;
        while (i < pattern.size() && pattern[i] == '-') ++i;
        if (i >= pattern.size() || pattern[i] != 'A') break;
        std::size_t value = i++;
        while (i < pattern.size() && pattern[i] == '-') ++i;
        take(*positionals[next_positional++], args[value]);
        start = i;
      }
      return start;
    };
    // Returns the index at which to go on. An unknown option is set aside alone, so a value
    // following it may still fill a positional.
    auto consume_option = [&](std::size_t start) -> std::size_t {
      Found found = options.at(start);
      if (!found.arg) {
        extras.push_back(args[start]);
        return start + 1;
      }
      for (;;) {
        const Argument& a = *found.arg;
        if (found.explicit_value) {
          const std::string& v = *found.explicit_value;
          if (!a.is_help) {
            take(a, v);
            return start + 1;
          }
          // "-hX": X must itself be a one-letter option.
          std::string again = std::string("-") + (v.empty() ? "" : v.substr(0, 1));
          if (found.option[1] == '-' || v.empty() || again != "-h")
            throw BadCommandLine{"argument " + a.name() + ": ignored explicit argument " + ox::str_repr(v)};
          // "-hhx" arrives as "-h" with "hx", becomes "-h" with "x", and then fails the test above
          // because "-x" is not "-h". "-hh" ends with no value left and gives the help.
          found = {&a, again, v.size() > 1 ? std::optional<std::string>(v.substr(1)) : std::nullopt};
          continue;
        }
        // Ends the parse at once, so missing required arguments are not reported, though a bad
        // value earlier on the line already has been.
        if (a.is_help) throw ParseExit{0, help(columns), ""};
        // Only an 'A' will do: for a known option "--x", "--x -5" gives "OA" and works, while "--x
        // -- 5" gives "O-A" and fails.
        if (start + 1 >= pattern.size() || pattern[start + 1] != 'A')
          throw BadCommandLine{"argument " + a.name() + ": expected one argument"};
        take(a, args[start + 1]);
        return start + 2;
      }
    };

    std::size_t start = 0;
    while (true) {
      auto next = options.lower_bound(start);
      if (next == options.end()) break;
      std::size_t next_option = next->first;
      // Positionals get the arguments before the next option first; what they cannot use is left
      // over and reported at the end.
      if (start != next_option) {
        std::size_t end = consume_positionals(start);
        if (end > start) {
          start = end;
          continue;
        }
      }
      if (!options.contains(start)) {
        for (std::size_t i = start; i < next_option; ++i) extras.push_back(args[i]);
        start = next_option;
      }
      start = consume_option(start);
    }
    start = consume_positionals(start);
    for (std::size_t i = start; i < args.size(); ++i) extras.push_back(args[i]);

    std::string missing;
    // Checked before the leftovers, so when both problems exist the missing arguments are the ones
    // reported.
    for (const Argument& a : arguments_)
      if (a.required && std::find(seen.begin(), seen.end(), &a) == seen.end())
        missing += (missing.empty() ? "" : ", ") + a.name();
    if (!missing.empty()) throw BadCommandLine{"the following arguments are required: " + missing};
    if (!extras.empty()) {
      std::string text;
      for (const std::string& e : extras) text += (text.empty() ? "" : " ") + e;
      throw BadCommandLine{"unrecognized arguments: " + text};
    }
    return parsed;
  } catch (const BadCommandLine& e) {
    return error(e.message, columns);
  } catch (const ParseExit& e) {
    return e;
  }
}

std::string OptionParser::usage(int columns) const {
  const std::string prefix = "usage: ";
  std::vector<std::string> opt_parts, pos_parts;
  for (const Argument& a : arguments_) {
    if (a.is_help) {
      opt_parts.push_back("[-h]");
    } else if (a.flag.empty()) {
      pos_parts.push_back(a.metavar);
    } else if (a.required) {
      // Two parts, so a line may break between them; the bracketed form below stays whole.
      opt_parts.push_back(a.flag);
      opt_parts.push_back(a.metavar);
    } else {
      opt_parts.push_back("[" + a.flag + " " + a.metavar + "]");
    }
  }
  std::string whole = prog_;
  for (const auto* parts : {&opt_parts, &pos_parts})
    for (const std::string& p : *parts) whole += " " + p;

  // Clamped before the cast, as a negative number would become a huge size.
  std::size_t text_width = static_cast<std::size_t>(std::max(columns - 2, 0));
  if (prefix.size() + whole.size() <= text_width) return prefix + whole + "\n";

  std::vector<std::string> lines;
  // At 80 columns text_width is 78 and the limit 58.5, so a program name of up to 51 characters
  // keeps the options beside it; a longer one gets its own line.
  if (static_cast<double>(prefix.size() + prog_.size()) <= 0.75 * static_cast<double>(text_width)) {
    std::string indent(prefix.size() + prog_.size() + 1, ' ');
    std::vector<std::string> first{prog_};
    first.insert(first.end(), opt_parts.begin(), opt_parts.end());
    lines = usage_lines(first, indent, text_width, &prefix);
    for (const std::string& l : usage_lines(pos_parts, indent, text_width, nullptr)) lines.push_back(l);
  } else {
    std::string indent(prefix.size(), ' ');
    std::vector<std::string> all = opt_parts;
    all.insert(all.end(), pos_parts.begin(), pos_parts.end());
    std::vector<std::string> body = usage_lines(all, indent, text_width, nullptr);
    // Options and positionals share one line if they fit; otherwise each group starts on a new
    // line.
    if (body.size() > 1) {
      body = usage_lines(opt_parts, indent, text_width, nullptr);
      for (const std::string& l : usage_lines(pos_parts, indent, text_width, nullptr)) body.push_back(l);
    }
    lines.push_back(prog_);
    lines.insert(lines.end(), body.begin(), body.end());
  }
  std::string out = prefix;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out + "\n";
}

std::string OptionParser::help(int columns) const {
  const std::size_t indent = 2;
  std::size_t width = static_cast<std::size_t>(std::max(columns - 2, 0));
  // At 80 columns width is 78 and this is 24; at 30 columns it is 28 - 20 = 8. The floor of 4
  // keeps action_width below from wrapping under zero.
  std::size_t max_help_position = std::min<std::size_t>(24, std::max<std::size_t>(width > 20 ? width - 20 : 0, 4));
  std::size_t longest = 0;
  for (const Argument& a : arguments_) longest = std::max(longest, a.invocation().size() + indent);
  // With "--out-dir OUT_DIR" as the longest entry, longest is 17 + 2 = 19, so the help text starts
  // at column 21 and action_width is 17.
  std::size_t help_position = std::min(longest + 2, max_help_position);
  std::size_t help_width = std::max<std::size_t>(width > help_position ? width - help_position : 0, 11);
  std::size_t action_width = help_position - indent - 2;

  auto entry = [&](const Argument& a) {
    std::string head = a.invocation();
    std::string pad(indent, ' ');
    if (!a.is_help) return pad + head + "\n";
    std::vector<std::string> lines = wrap_words("show this help message and exit", help_width);
    std::string out;
    if (head.size() <= action_width)
      out = pad + head + std::string(action_width - head.size(), ' ') + "  " + lines[0] + "\n";
    else
      out = pad + head + "\n" + std::string(help_position, ' ') + lines[0] + "\n";
    for (std::size_t i = 1; i < lines.size(); ++i) out += std::string(help_position, ' ') + lines[i] + "\n";
    return out;
  };

  std::string positional_section, option_section;
  for (const Argument& a : arguments_) (a.flag.empty() ? positional_section : option_section) += entry(a);
  std::string out = usage(columns);
  if (!positional_section.empty()) out += "\npositional arguments:\n" + positional_section;
  if (!option_section.empty()) out += "\noptions:\n" + option_section;
  return out;
}

int terminal_columns() {
  std::string columns = ox::env_get("COLUMNS");
  try {
    std::int64_t n = ox::int_from_text(columns);
    // The upper bound keeps the cast to int in range; zero, a negative number, or 1048576 and more
    // fall through to the terminal's own width.
    if (n > 0 && n < 1 << 20) return static_cast<int>(n);
  } catch (const ox::Error&) {
    // Not a number: the terminal decides.
  }
  int width = ox::terminal_width();
  return width > 0 ? width : 80;
}

}  // namespace denoise
