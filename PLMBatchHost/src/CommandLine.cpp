#include "CommandLine.h"

#include <algorithm>
#include <vector>

#include "HostText.h"
#include "Suggestion.h"

namespace plmbatch {
namespace {

const std::vector<std::string> kCommands = {"run", "check", "tags", "report", "undo"};
const std::vector<std::string> kReportCommands = {"merge"};

// iWritten told as a command of iKnown (after iBefore, "report " say): "" when it is one, or an option.
std::string UnknownAmong(const std::string& iWritten, const std::vector<std::string>& iKnown,
                         const std::string& iBefore) {
  if (iWritten.empty() || iWritten[0] == '-' ||
      std::find(iKnown.begin(), iKnown.end(), iWritten) != iKnown.end())
    return "";
  const std::string guess = ClosestName(iWritten, iKnown);
  return guess.empty() ? HostText(iBefore.empty() ? "Error.UnknownCommandNoGuess" : "Error.UnknownSubcommand",
                                  {iBefore + iWritten, iBefore.empty() ? "" : iBefore + iKnown.front()})
                       : HostText("Error.UnknownCommand", {iBefore + iWritten, iBefore + guess});
}

// The command of the command line that was parsed last: the one whose options and arguments were read;
// ioPath gets the names of the commands on the way ("report merge ").
const CLI::App& InnermostCommand(const CLI::App& iApp, std::string& ioPath) {
  for (const CLI::App* command : iApp.get_subcommands({})) {
    if (!command->parsed()) continue;
    ioPath += command->get_name() + " ";
    return InnermostCommand(*command, ioPath);
  }
  return iApp;
}

// The names an option can be written with on the command line (--name, -n).
std::vector<std::string> OptionNames(const CLI::App& iCommand) {
  std::vector<std::string> names;
  for (const CLI::Option* option : iCommand.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// How an option or argument is named to the user: its longest name, or its argument's name.
std::string ShownName(const CLI::Option& iOption) {
  if (!iOption.get_lnames().empty()) return "--" + iOption.get_lnames().front();
  if (!iOption.get_snames().empty()) return "-" + iOption.get_snames().front();
  return iOption.get_name();
}

std::string LeftOverText(const CLI::App& iApp, const CLI::App& iCommand) {
  const std::vector<std::string> left = iApp.remaining(true);
  if (left.empty()) return "";
  const std::string& first = left.front();
  if (first.size() < 2 || first[0] != '-') return HostText("Error.ExtraArgument", {first});
  const std::string written = first.substr(0, first.find('='));
  const std::string guess = ClosestName(written, OptionNames(iCommand));
  return guess.empty() ? HostText("Error.UnknownOptionNoGuess", {written})
                       : HostText("Error.UnknownOption", {written, guess});
}

std::string MissingText(const CLI::App& iCommand) {
  for (const CLI::Option* option : iCommand.get_options())
    if (option->get_required() && option->count() == 0)
      return HostText("Error.Required", {ShownName(*option)});
  std::string commands;
  for (const CLI::App* command : iCommand.get_subcommands({}))
    commands += (commands.empty() ? "" : ", ") + command->get_name();
  return HostText("Error.CommandRequired", {commands});
}

// CLI11 starts the text of an error of one option with its name and a colon.
std::string OptionOf(const CLI::Error& iError) {
  const std::string what = iError.what();
  const std::size_t colon = what.find(':');
  return colon == std::string::npos ? what : what.substr(0, colon);
}

class Formatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* iOption, bool iPositional) const override {
    std::string name = CLI::Formatter::make_option_name(iOption, iPositional);
    for (std::size_t open; (open = name.find('{')) != std::string::npos;)
      name.erase(open, name.find('}', open) + 1 - open);
    return name;
  }
};

}  // namespace

std::shared_ptr<CLI::Formatter> HelpFormatter() {
  auto formatter = std::make_shared<Formatter>();
  // CLI11's own words that its help shows, and the catalog keys of their translations.
  const std::pair<const char*, const char*> labels[] = {{"Usage", "Help.Usage"},
                                                        {"OPTIONS", "Help.Options"},
                                                        {"Positionals", "Help.Positionals"},
                                                        {"REQUIRED", "Help.Required"},
                                                        {"SUBCOMMAND", "Help.Command"}};
  for (const auto& [label, key] : labels) formatter->label(label, HostText(key));
  return formatter;
}

std::string UnknownCommandText(int argc, char** argv) {
  if (argc < 2) return HostText("Error.NoCommand");
  if (std::string text = UnknownAmong(argv[1], kCommands, ""); !text.empty()) return text;
  if (std::string(argv[1]) == "report" && argc > 2) return UnknownAmong(argv[2], kReportCommands, "report ");
  return "";
}

std::string UsageErrorText(const CLI::App& iApp, const CLI::Error& iError) {
  std::string path;
  const CLI::App& command = InnermostCommand(iApp, path);
  std::string text;
  if (dynamic_cast<const CLI::ExtrasError*>(&iError) != nullptr) {
    text = LeftOverText(iApp, command);
  } else if (dynamic_cast<const CLI::RequiredError*>(&iError) != nullptr) {
    text = MissingText(command);
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&iError) != nullptr) {
    text = HostText("Error.NeedsValue", {OptionOf(iError)});
  } else if (dynamic_cast<const CLI::ValidationError*>(&iError) != nullptr) {
    // CLI11 puts the option's name before the text of our check, which names it already.
    const std::string what = iError.what();
    const std::size_t colon = what.find(": ");
    text = colon == std::string::npos ? what : what.substr(colon + 2);
  }
  if (text.empty()) text = iError.what();
  return text + "\n" + HostText("Error.SeeHelp", {path});
}

}  // namespace plmbatch
