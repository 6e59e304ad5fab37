#include "core/text_cipher.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kKey = "ruk4602@ven83170945ruk4602";

// True when `s` is well-formed UTF-8 (what every deciphered text must be).
bool is_valid_utf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(TextCipher, FixedCasesWorkedOutFromTheSchedule) {
    struct Case {
        std::string key, text, hexlist;
    };
    // Worked out by stepping the 1-based key schedule and key stream by hand
    // over the GBK bytes of the text ("菜" is B2 CB in GBK).
    const std::vector<Case> cases = {
        {kKey, "Ab菜1", "80,A9,C3,B3,F7,"},
        {kKey, "admin", "A0,AF,1C,11,A8,"},
        {"", "xyz", "69,F2,10,"},
        {"k", "xyz", "C5,0D,15,"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::encipher_text(c.text, c.key), c.hexlist) << c.text << " / " << c.key;
        EXPECT_EQ(core::decipher_text(c.hexlist, c.key), c.text) << c.hexlist << " / " << c.key;
    }
}

TEST(TextCipher, RoundTripsEveryText) {
    std::string long_text;
    for (int n = 0; n < 300; ++n) long_text += "餐饮" + std::to_string(n);  // well past 256 bytes
    const std::vector<std::string> texts = {
        "", "a", "admin", "管理员", "Mirvane餐饮 收银 123", "  spaces  ", "1,2,3", "Ff0A,",
        "DRIVER={PostgreSQL Unicode};SERVER=localhost;PORT=5432;", long_text,
    };
    const std::vector<std::string> keys = {kKey, "", "k", std::string(300, 'z') + "tail"};
    for (const auto& key : keys) {
        for (const auto& text : texts) {
            EXPECT_EQ(core::decipher_text(core::encipher_text(text, key), key), text)
                << "key size " << key.size() << " text " << text.substr(0, 40);
        }
    }
}

TEST(TextCipher, SameTextGivesSameHexListEveryTime) {
    const std::string first = core::encipher_text("密码123", kKey);
    core::encipher_text("something else in between", kKey);
    EXPECT_EQ(core::encipher_text("密码123", kKey), first);
}

TEST(TextCipher, EmptyTextAndEmptyHexList) {
    EXPECT_EQ(core::encipher_text("", kKey), "");
    EXPECT_EQ(core::decipher_text("", kKey), "");
    EXPECT_EQ(core::decipher_text(",,,", kKey), "");
}

TEST(TextCipher, HexListShape) {
    const std::regex shape("^([0-9A-F]{2},)*$");
    struct Case {
        std::string text;
        std::size_t gbk_bytes;
    };
    const std::vector<Case> cases = {
        {"x", 1}, {"admin", 5}, {"管理员", 6}, {"a餐b", 4}, {std::string(257, 'q'), 257},
    };
    for (const auto& c : cases) {
        const std::string h = core::encipher_text(c.text, kKey);
        EXPECT_EQ(h.size(), 3 * c.gbk_bytes) << c.text;
        EXPECT_TRUE(std::regex_match(h, shape)) << h;
        EXPECT_EQ(h.back(), ',');
    }
}

TEST(TextCipher, HexListWithoutCommasOrInLowerCase) {
    const std::vector<std::string> variants = {
        "80,A9,C3,B3,F7,", "80A9C3B3F7", "80,a9,c3,b3,f7,", "80a9c3b3f7", "80,A9C3,b3F7", ",80,,A9,C3,B3,F7",
    };
    for (const auto& h : variants) EXPECT_EQ(core::decipher_text(h, kKey), "Ab菜1") << h;
}

TEST(TextCipher, OddLastCharacterAndNonHexPieces) {
    // With the empty key the key stream starts 11, 8B, 6A ("xyz" gives 69,F2,10,),
    // so a third piece of value v deciphers to the byte v ^ 6A.
    struct Case {
        std::string hexlist, text;
    };
    const std::vector<Case> cases = {
        {"69F21", "xyk"},      // odd last character "1" reads as 01
        {"69,F2,1", "xyk"},    // the same with commas
        {"69,F2,ZZ,", "xyj"},  // a piece starting with a non-hex character reads 0
        {"69,F2,Z1,", "xyj"},
        {"69,F2,1Z,", "xyk"},  // leading hex digits up to the first other character
        {"69,F2,0G,", "xyj"},
        {"69,F2,01,", "xyk"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::decipher_text(c.hexlist, ""), c.text) << c.hexlist;
}

TEST(TextCipher, ShortKeyIsRepeatedLongKeyIsCutAt256Bytes) {
    const std::string text = "钥匙 test";
    std::string ab256;
    while (ab256.size() < 256) ab256 += "ab";
    EXPECT_EQ(core::encipher_text(text, "ab"), core::encipher_text(text, "abab"));
    EXPECT_EQ(core::encipher_text(text, "ab"), core::encipher_text(text, ab256));
    EXPECT_NE(core::encipher_text(text, "ab"), core::encipher_text(text, "ba"));

    std::string k256;
    for (int n = 0; n < 256; ++n) k256 += static_cast<char>('!' + n % 90);
    EXPECT_EQ(core::encipher_text(text, k256), core::encipher_text(text, k256 + "anything"));
    // The 256th key byte counts: it moves one swap of the schedule, which a
    // text long enough to walk the whole table shows.
    std::string last_changed = k256;
    last_changed[255] = last_changed[255] == 'A' ? 'B' : 'A';
    std::string long_text;
    for (int n = 0; n < 30; ++n) long_text += text;
    EXPECT_NE(core::encipher_text(long_text, k256), core::encipher_text(long_text, last_changed));
}

TEST(TextCipher, EmptyKeyIsAllZeroKeyBytes) {
    // An empty key and 256 zero bytes fill K the same way.
    EXPECT_EQ(core::encipher_text("xyz", ""), core::encipher_text("xyz", std::string(1, '\0')));
    EXPECT_EQ(core::encipher_text("xyz", ""), "69,F2,10,");
}

TEST(TextCipher, WrongKeyDoesNotGiveTheTextBack) {
    const std::string h = core::encipher_text("secret", kKey);
    EXPECT_NE(core::decipher_text(h, kKey + "x"), "secret");
}

TEST(TextCipher, CharactersWithoutGbkFormBecomeQuestionMarks) {
    struct Case {
        std::string text, as_gbk_text;
    };
    const std::vector<Case> cases = {
        {"a\xF0\x9F\x98\x80" "b", "a?b"},  // emoji, no GBK form
        {"x\xFFy", "x?y"},                 // malformed UTF-8
        {"\xE9\xA4", "?"},                 // truncated sequence at the end
        {"菜\xCC\x81", "菜?"},              // combining accent
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::encipher_text(c.text, kKey), core::encipher_text(c.as_gbk_text, kKey)) << c.as_gbk_text;
    }
}

TEST(TextCipher, BytesThatAreNotGbkDecipherToReplacementCharacters) {
    // Empty key stream 11, 8B, 6A: "90" is the lone lead byte 81 at the end,
    // "90,BB," is 81 30 (a lead byte followed by an invalid trail byte).
    EXPECT_EQ(core::decipher_text("90", ""), "\xEF\xBF\xBD");
    EXPECT_EQ(core::decipher_text("90,BB,", ""), "\xEF\xBF\xBD" "0");
    // Any HexList gives well-formed UTF-8.
    for (int a = 0; a < 256; a += 7) {
        for (int b = 0; b < 256; b += 5) {
            char h[16];
            std::snprintf(h, sizeof h, "%02X,%02X,%02X,", a, b, (a + b) & 0xFF);
            EXPECT_TRUE(is_valid_utf8(core::decipher_text(h, kKey))) << h;
        }
    }
    EXPECT_TRUE(is_valid_utf8(core::decipher_text("菜,zz,\xFF", kKey)));
}

TEST(TextCipher, KeySettingDefaultsAndCanBeReplaced) {
    EXPECT_EQ(core::text_cipher_key(), kKey);
    core::set_text_cipher_key("other");
    EXPECT_EQ(core::text_cipher_key(), "other");
    core::set_text_cipher_key(kKey);
    EXPECT_EQ(core::text_cipher_key(), kKey);
}

}  // namespace
