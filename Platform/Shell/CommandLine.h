// A Windows command line (such as a browser's "open" command kept in the
// registry) split into its arguments the way Windows programs split theirs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Blanks and tabs separate arguments; double quotes group, and an argument
// may be part quoted ("C:\Program Files"\x). Before a double quote, 2n
// backslashes give n backslashes and the quote groups; 2n+1 give n and a
// literal quote. Other backslashes are kept as they stand, so paths survive.
std::vector<std::string> SplitCommandLine(std::string_view line);
