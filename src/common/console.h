#pragma once
// Lines to the standard output and error handles the process inherited. The
// program opens no console of its own; without a handle a line is dropped.

#include <string_view>

namespace vornel {

enum class Stream { Out, Err };

// Writes one whole line (a line feed is added), UTF-8 to files and pipes,
// wide text to a console.
void write_line(Stream stream, std::string_view text);

}  // namespace vornel
