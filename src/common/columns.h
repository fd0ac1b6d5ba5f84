// The columns a character takes on a terminal, as terminals lay text out: none for a combining
// mark or a character of no width, two for an East Asian wide or fullwidth one, one for any other.
#pragma once

namespace tracksnip {

int terminal_columns(char32_t c);

}  // namespace tracksnip
