#pragma once
// Scripted set-up of connection profiles, for installers and the demo set-up:
//   tessaly --profile-exists NAME           exit 0 when the profile exists, 1 otherwise
//   tessaly --save-profile NAME [--server H] [--port P] [--login U] [--database D]
//                                            saves a direct profile; the password is read from
//                                            the first line of standard input (never an argument)
namespace ProfileCommandLine {
/// True for the options above.
bool Handles(const char* firstArgument);
/// Runs the command; the exit code of the program.
int Run(int argc, char* argv[]);
} // namespace ProfileCommandLine
