// The command line's mistakes said in the language of the run, each with the name meant when one was
// mistyped.
#pragma once

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

namespace plmbatch {

// The help's layout: CLI11's own words in the run's language, and a flag that may take =VALUE shown by its
// name alone (its description says what the value is).
std::shared_ptr<CLI::Formatter> HelpFormatter();

// A command line whose command (or whose report command) is none of ours: the text that says so with the one
// meant; "" when the commands are known. CLI11 would only say that a command is required.
std::string UnknownCommandText(int argc, char** argv);

// The text of a parse error of iApp's command line other than a request for help or the version.
std::string UsageErrorText(const CLI::App& iApp, const CLI::Error& iError);

}  // namespace plmbatch
