#pragma once

// Gives a program started under a debugger, without a console to join, a console of its own for standard output
// and error. Without a console the program simply runs without one.
void openDebuggerConsole();
