// UTF-8 to the printer's code page: the bytes of accented letters, the
// letters it lacks (refused, or transliterated on request) and text that is
// not UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quenda/code_page.hpp"

namespace {

using quenda::Encoded;
using quenda::Unmappable;

TEST(CodePage, PortugueseLettersBecomeTheirCp850Bytes) {
    // The bytes are the code page's own table, not iconv's output read back.
    const Encoded encoded = quenda::encode("Pão Açúcar Café ÉÇÃÕõáâêóôàí ºª");
    // The literals are split because a hex escape takes in every hex digit after it, and the c of
    // "car" is one.
    EXPECT_EQ(encoded.bytes,
              "P\xC6o A\x87\xA3"
              "car Caf\x82 \x90\x80\xC7\xE5\xE4\xA0\x83\x88\xA2\x93\x85\xA1 \xA7\xA6");
    EXPECT_TRUE(encoded.substitutions.empty());
}

// Byte 0 is left out. Each of the other 255 must decode to a letter of its own, or the way back
// could not restore it.
TEST(CodePage, EveryByteDecodesAndEncodesBackToItself) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    EXPECT_EQ(quenda::encode(quenda::decode(all)).bytes, all);
    EXPECT_EQ(quenda::decode("\x82\xE4\xFF"), "éõ\u00A0");
}

TEST(CodePage, ALetterTheCodePageLacksIsRefusedWithItsPlace) {
    try {
        quenda::encode("Total 9,43 €");
        FAIL() << "no exception";
    } catch (const quenda::UnmappableLetter& error) {
        EXPECT_EQ(error.letter(), U'€');
        // The offset counts bytes from 0: "Total 9,43 " fills bytes 0 to 10, so the euro sign
        // begins at 11.
        EXPECT_EQ(error.offset(), 11u);
        EXPECT_STREQ(error.what(),
                     "the letter \"€\" (U+20AC) at byte 11 is not in the printer's code page (CP850)");
    }
}

TEST(CodePage, TransliterationWritesPlainLettersAndSaysWhich) {
    const Encoded encoded = quenda::encode("“Olá” – 5 € Łódź", Unmappable::transliterate);
    EXPECT_EQ(encoded.bytes,
              "\"Ol\xA0\" - 5 EUR L\xA2"
              "dz");
    // Offsets are byte positions in the UTF-8 input, not in the output. The opening quote takes 3
    // bytes and "Olá" 4, which puts the closing quote at 7. The á and ó are missing from the list
    // because the code page has them.
    const std::vector<quenda::Substitution> expected{{U'“', 0, "\""},   {U'”', 7, "\""}, {U'–', 11, "-"},
                                                     {U'€', 17, "EUR"}, {U'Ł', 21, "L"}, {U'ź', 26, "z"}};
    EXPECT_EQ(encoded.substitutions, expected);
}

TEST(CodePage, TransliterationStillRefusesALetterWithoutReplacement) {
    // The é (C3 A9) is in the code page, so the exception is due to the three-byte letter after
    // it, U+65E5.
    EXPECT_THROW(quenda::encode("caf\xC3\xA9 \xE6\x97\xA5", Unmappable::transliterate),
                 quenda::UnmappableLetter);
}

TEST(CodePage, TextThatIsNotUtf8IsRefusedAtItsFirstBadByte) {
    struct Case {
        const char* what;
        std::string text;
        size_t offset;
    };
    // The offset is where the bad sequence starts, not where the decoder notices it: "10 " takes
    // three bytes, so the cut-off sequence is reported at 3 although the text ends at 5.
    const Case cases[] = {
        {"a lone continuation byte", "ab\x80", 2},
        {"an overlong NUL", "a\xC0\x80", 1},
        {"an overlong slash", "\xE0\x80\xAF", 0},
        {"a surrogate", "x\xED\xA0\x80y", 1},
        {"a sequence cut off at the end", "10 \xE2\x82", 3},
        {"a lead byte beyond U+10FFFF", "\xF5\x80\x80\x80", 0},
    };
    for (const Case& c : cases) {
        // Asking for transliteration must not make malformed text acceptable, so both modes have
        // to report the same offset.
        for (const Unmappable mode : {Unmappable::raise, Unmappable::transliterate}) {
            try {
                quenda::encode(c.text, mode);
                ADD_FAILURE() << c.what << ": no exception";
            } catch (const quenda::InvalidUtf8& error) {
                EXPECT_EQ(error.offset(), c.offset) << c.what;
            }
        }
    }
}

}  // namespace
