#pragma once
// The console the program writes to.
namespace ox {

// The width in columns of the terminal on standard output; 0 when standard
// output is no terminal or the system cannot tell.
int terminal_width();

}  // namespace ox
