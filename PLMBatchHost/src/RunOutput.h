// The text output of a run as it goes: each line written and flushed when its candidate or document is
// done, problems to standard error, the rest to standard output, with the progress line kept below them.
#pragma once

#include <ostream>

#include "Progress.h"
#include "RunReport.h"

namespace plmbatch {

class RunOutput {
 public:
  // iQuiet: only the problems and the summary. iOutOnTerminal: standard output shares the terminal of the
  // progress line, which is then wiped before a line goes there too.
  RunOutput(std::ostream& iOut, std::ostream& iErr, bool iQuiet, bool iOutOnTerminal,
            ProgressLine& ioProgress);
  void Write(const OutputLine& iLine);
  // Whether a line, a problem or not, would be written: so that a quiet run does not make the others.
  bool Wants(bool iProblem) const { return iProblem || !_quiet; }
  void Summary(const std::string& iLine);

 private:
  std::ostream& _out;
  std::ostream& _err;
  bool _quiet;
  bool _outOnTerminal;
  ProgressLine& _progress;
};

}  // namespace plmbatch
