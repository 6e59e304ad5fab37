// The program's reversible keyed cipher for short texts (account-set fields,
// the connection file, operator and member passwords).
//
// A text is turned into a HexList: per cipher byte two upper-case hex digits
// followed by ",". The cipher works on the GBK bytes of the text; texts are
// UTF-8 on both sides of this interface. The state is built afresh from the
// key at every call, so the same text and key always give the same HexList.
#pragma once

#include <string>

namespace core {

// Enciphers the GBK form of `text_utf8` with `key`. Characters without a GBK
// form are enciphered as "?". The empty text gives the empty HexList.
std::string encipher_text(const std::string& text_utf8, const std::string& key);

// Deciphers a HexList (commas optional, hex digits in either case) with `key`
// and returns the text as UTF-8. Byte sequences that are not valid GBK come
// back as U+FFFD. Never fails.
std::string decipher_text(const std::string& hexlist, const std::string& key);

// The key every stored field and password is enciphered with. Defaults to the
// built-in key until set_text_cipher_key() replaces it (from sysset.ini).
std::string text_cipher_key();
void set_text_cipher_key(std::string key);

}  // namespace core
