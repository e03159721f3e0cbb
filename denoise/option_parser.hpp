#pragma once
// Command-line parsing with the behaviour of the host's argparse for a
// parser made of positionals and long options that take one value: -h and
// --help, long options abbreviated to any unique prefix, "--opt=value",
// negative numbers as values, "--" ending the options, and its usage, help
// and error texts.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace denoise {

enum class ValueType { Text, Float };

// The parser's verdict when it ends the program itself: -h (status 0, the
// help on standard output) or a command-line error (status 2, the usage and
// the error on standard error).
struct ParseExit {
  int status;
  std::string out;
  std::string err;
};

struct ParsedArgs {
  // The value of every argument given, by its destination name ("out_dir").
  std::map<std::string, std::string> text;
  std::map<std::string, double> number;
};

class OptionParser {
 public:
  explicit OptionParser(std::string prog) : prog_(std::move(prog)) {}

  void add_positional(const std::string& name);
  // `flag` is "--name"; its destination is the name with "-" as "_".
  void add_option(const std::string& flag, ValueType type, bool required = false);

  // `columns` is the terminal width that the texts are laid out for.
  std::variant<ParsedArgs, ParseExit> parse(const std::vector<std::string>& args, int columns) const;

  std::string usage(int columns) const;
  std::string help(int columns) const;

 private:
  struct Argument {
    std::string flag;  // empty for a positional
    std::string dest;
    std::string metavar;
    ValueType type = ValueType::Text;
    bool required = false;
    bool is_help = false;
    std::string name() const;        // as error messages name it
    std::string invocation() const;  // as the help lists it
  };
  struct Found {
    const Argument* arg;  // nullptr for an option the parser does not know
    std::string option;
    std::optional<std::string> explicit_value;
  };

  std::optional<Found> classify(const std::string& arg) const;
  ParseExit error(const std::string& message, int columns) const;

  std::string prog_;
  std::vector<Argument> arguments_{{"-h", "help", "", ValueType::Text, false, true}};
};

// The terminal width the host's argparse lays its texts out for: COLUMNS when
// it holds a positive number, else the width of the terminal on standard
// output, else 80.
int terminal_columns();

}  // namespace denoise
