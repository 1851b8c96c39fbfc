// File: app/main.cpp
//
// The process entry of webclient-shell: hands the process to the run time, which calls
// ProgramMain().

#include "app/program_main.h"

int main(int argc, char** argv) { return runtime::RunProgram(argc, argv, ShellProgram()); }
