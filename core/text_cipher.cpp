#include "core/text_cipher.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>

namespace core {

namespace {

constexpr const char* kDefaultKey = "ruk4602@ven83170945ruk4602";

std::mutex& key_mutex() {
    static std::mutex m;
    return m;
}

std::string& key_storage() {
    static std::string key = kDefaultKey;
    return key;
}

// Length of the UTF-8 sequence introduced by `lead` (1 for stray bytes, so
// that a malformed sequence is skipped one byte at a time).
std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Runs iconv over `in`; `on_bad` is called for an unconvertible or malformed
// input position and returns how many input bytes to skip and what to emit.
template <typename OnBad>
std::string convert(const char* to, const char* from, const std::string& in, OnBad on_bad) {
    std::string out;
    if (in.empty()) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;  // no converter: keep bytes
    out.reserve(in.size() * 2);
    const char* src = in.data();
    std::size_t left = in.size();
    std::array<char, 256> buf;
    while (left > 0) {
        char* dst = buf.data();
        std::size_t room = buf.size();
        std::size_t rc = iconv(cd, const_cast<char**>(&src), &left, &dst, &room);
        out.append(buf.data(), dst - buf.data());
        if (rc != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (bad or unmappable input) or EINVAL (incomplete at the end).
        auto [skip, replacement] = on_bad(reinterpret_cast<const unsigned char*>(src), left);
        if (skip > left) skip = left;
        src += skip;
        left -= skip;
        out += replacement;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

std::string utf8_to_gbk(const std::string& text) {
    return convert("GBK", "UTF-8", text, [](const unsigned char* p, std::size_t left) {
        std::size_t n = utf8_sequence_length(p[0]);
        if (n > left) n = left;
        // A malformed sequence is skipped byte by byte, a whole character otherwise.
        for (std::size_t k = 1; k < n; ++k) {
            if ((p[k] & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        }
        return std::pair<std::size_t, std::string>{n, "?"};
    });
}

std::string gbk_to_utf8(const std::string& bytes) {
    return convert("UTF-8", "GBK", bytes, [](const unsigned char*, std::size_t) {
        return std::pair<std::size_t, std::string>{1, "\xEF\xBF\xBD"};
    });
}

// The cipher state with 1-based positions: index 0 is unused.
class KeyStream {
public:
    explicit KeyStream(const std::string& key_bytes) {
        std::array<std::uint8_t, 257> k{};
        const std::size_t len = key_bytes.size();
        for (int n = 1; n <= 256; ++n) {
            s_[n] = static_cast<std::uint8_t>(n - 1);
            k[n] = len == 0 ? 0 : static_cast<std::uint8_t>(key_bytes[(n - 1) % len]);
        }
        unsigned j = 0;
        for (unsigned i = 1; i <= 256; ++i) {
            j = ((j + s_[i] + k[i]) % 256) + 1;
            std::swap(s_[i], s_[j]);
        }
    }

    std::uint8_t next(std::uint8_t b) {
        i_ = ((i_ + 1) % 256) + 1;
        j_ = ((j_ + s_[i_]) % 256) + 1;
        std::swap(s_[i_], s_[j_]);
        unsigned t = ((s_[i_] + s_[j_]) % 256) + 1;
        return b ^ s_[t];
    }

private:
    std::array<std::uint8_t, 257> s_{};
    unsigned i_ = 0;
    unsigned j_ = 0;
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string encipher_text(const std::string& text_utf8, const std::string& key) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string plain = utf8_to_gbk(text_utf8);
    KeyStream stream(utf8_to_gbk(key));
    std::string out;
    out.reserve(plain.size() * 3);
    for (char c : plain) {
        std::uint8_t v = stream.next(static_cast<std::uint8_t>(c));
        out += kDigits[v >> 4];
        out += kDigits[v & 0x0F];
        out += ',';
    }
    return out;
}

std::string decipher_text(const std::string& hexlist, const std::string& key) {
    // Without commas the rest is cut into pieces of two characters; a
    // character is one UTF-8 sequence, so stray non-ASCII input cuts the same
    // way it reads.
    std::string bytes;
    bytes.reserve(hexlist.size() / 2 + 1);
    KeyStream stream(utf8_to_gbk(key));
    std::size_t pos = 0;
    auto next_char = [&](std::string_view& ch) {
        while (pos < hexlist.size() && hexlist[pos] == ',') ++pos;
        if (pos >= hexlist.size()) return false;
        std::size_t n = utf8_sequence_length(static_cast<unsigned char>(hexlist[pos]));
        if (pos + n > hexlist.size()) n = hexlist.size() - pos;
        ch = std::string_view(hexlist).substr(pos, n);
        pos += n;
        return true;
    };
    std::string_view first, second;
    while (next_char(first)) {
        bool has_second = next_char(second);
        int value = 0;
        int d1 = first.size() == 1 ? hex_value(first[0]) : -1;
        if (d1 >= 0) {
            value = d1;
            int d2 = has_second && second.size() == 1 ? hex_value(second[0]) : -1;
            if (d2 >= 0) value = value * 16 + d2;
        }
        bytes += static_cast<char>(stream.next(static_cast<std::uint8_t>(value)));
    }
    return gbk_to_utf8(bytes);
}

std::string text_cipher_key() {
    std::lock_guard lock(key_mutex());
    return key_storage();
}

void set_text_cipher_key(std::string key) {
    std::lock_guard lock(key_mutex());
    key_storage() = std::move(key);
}

}  // namespace core
