#pragma once

// The usual answers on the command line: --help and --version print and
// leave at once, before the program takes its single-instance lock, so they
// work while another copy runs. Anything else on the command line is
// ignored, as the program always did. Returns only when the program should
// start.
void answerHelpOrVersion(int& argc, char* argv[]);
