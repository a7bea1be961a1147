#include "RunOutput.h"

namespace plmbatch {

RunOutput::RunOutput(std::ostream& iOut, std::ostream& iErr, bool iQuiet, bool iOutOnTerminal,
                     ProgressLine& ioProgress)
    : _out(iOut), _err(iErr), _quiet(iQuiet), _outOnTerminal(iOutOnTerminal), _progress(ioProgress) {}

void RunOutput::Write(const OutputLine& iLine) {
  if (_quiet && !iLine.problem) return;
  std::ostream& stream = iLine.problem ? _err : _out;
  // The progress line is on standard error; the next update draws it again below this line.
  if (iLine.problem || _outOnTerminal) _progress.Clear();
  stream << iLine.text << std::flush;
}

void RunOutput::Summary(const std::string& iLine) {
  _progress.Clear();
  _out << iLine << std::flush;
}

}  // namespace plmbatch
