#ifndef KORVEL_COMPILER_NUMBER_READER_H
#define KORVEL_COMPILER_NUMBER_READER_H

#include <QStringView>

// Reads a whole text as one signed decimal number: optional white space, one
// optional "-" or "+", one or more decimal digits of any script, optional
// white space, and nothing else, each 16-bit code taken as one character. Any other text, and a value outside the
// signed 32-bit range, reads as 0. Used for the number on the right of a
// comparison and for a clause's count.
int readNumber(QStringView text);

// White space for numbers: the codes 9 to 13 and the Unicode space, line and
// paragraph separators.
bool isNumberSpace(char32_t c);

#endif
