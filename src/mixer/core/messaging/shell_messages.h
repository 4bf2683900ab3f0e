// Keyword commands typed at the shell, for service work and for the replay of the command trace.
#pragma once

namespace mixer {

// Executes argument class, cd, co, keyword and value, written as hexadecimal bytes with blanks between them,
// as a panel's command would be, and prints the answers in the same form. Takes the video-object lock.
// Gives 0, or -1 after saying what is wrong with the text.
int Cmd2(const char* text);

}  // namespace mixer
