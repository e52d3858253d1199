#include "compiler/number_reader.h"
#include "condition_oracle.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char16_t* text;
    int expected;
};

TEST(NumberReader, ReadsWholeTextsAsOneNumberOrZero)
{
    const std::vector<NumberCase> cases = {
        { u"7", 7 },
        { u"  42  ", 42 },
        { u"+3", 3 },
        { u"-3", -3 },
        { u"-0", 0 },
        { u"007", 7 },
        { u"\t\n\v\f\r12\r", 12 },
        { u"\u00A0\u2003\u20285\u2029\u3000", 5 },  // no-break, em, line, paragraph, ideographic spaces
        { u"\u0663\u0660", 30 },                     // Arabic-Indic digits
        { u"\u0967\u0968", 12 },                     // Devanagari digits
        { u"\uFF19", 9 },                            // fullwidth nine
        { u"2147483647", 2147483647 },
        { u"-2147483648", -2147483647 - 1 },
        { u"2147483648", 0 },
        { u"-2147483649", 0 },
        { u"99999999999999999999999", 0 },
        { u"00000000000000000000001", 1 },
        // Not numbers.
        { u"", 0 },
        { u"   ", 0 },
        { u"+", 0 },
        { u"-", 0 },
        { u"- 1", 0 },
        { u"+-1", 0 },
        { u"--1", 0 },
        { u"1 2", 0 },
        { u"1x", 0 },
        { u"0x1", 0 },
        { u"1.0", 0 },
        { u"1e3", 0 },
        { u"1,000", 0 },
        { u"\u00851", 0 },     // NEL is a control, not white space
        { u"\u200B1", 0 },     // zero-width space is a format character
        { u"\u00B2", 0 },      // superscript two is no decimal digit
        { u"\u2166", 0 },      // Roman numeral seven is a letter number
        { u"\uFF0D1", 0 },     // fullwidth hyphen-minus is no sign
        { u"\xD835", 0 },      // a lone surrogate
        { u"1\xDFD0", 0 },
        // A digit outside the Basic Multilingual Plane is two 16-bit codes,
        // surrogates both, and neither of them is a decimal digit.
        { u"\U0001D7D0", 0 },
        { u"1\U0001D7D0", 0 },
        { u"\U000104A3", 0 }, // Osmanya digit three
    };
    for (const NumberCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(readNumber(text), c.expected);
        EXPECT_EQ(condition_oracle::readNumber(text), c.expected);
    }
}

} // namespace
