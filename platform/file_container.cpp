/*
 * Keeps lists of texts in password-encrypted files and swaps new file content in as a whole.
 * Writing turns the texts into a counted byte record, encrypts it under a key made from the
 * password and a fresh salt, and hands the finished image to replace_file_atomically, which also
 * takes plain content. Reading goes the other way through the descriptor the container holds: size
 * and header checks, key derivation, authenticated decryption, parsing. A container must be opened
 * before it is read or replaced.
 */
#include "platform/file_container.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr unsigned char kMagic[4] = {'P', 'L', 'T', 'C'};
constexpr unsigned char kVersion = 1;
constexpr std::size_t kSaltBytes = crypto_pwhash_argon2id_SALTBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kMacBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kPrefixBytes = sizeof kMagic + 1;                    // magic + version
// 4 + 1 + 16 + 24 = 45 bytes ahead of the ciphertext. With the 16-byte authentication tag, a file
// needs at least 61 bytes before decryption is tried.
constexpr std::size_t kHeaderBytes = kPrefixBytes + kSaltBytes + kNonceBytes;
// Containers hold a handful of short texts; anything far larger is not ours.
constexpr std::size_t kMaxFileBytes = 16u << 20;

std::atomic<file_replace_testing::Hook> g_before_rename_hook{nullptr};

bool sodium_ready() {
    // sodium_init gives 0 on the first call and 1 when already done, so only a negative result is
    // a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads kSaltBytes at salt and fills kKeyBytes at key. The limits are not stored in the file, so
// changing them would make existing files undecryptable.
bool derive_key(const std::string& password, const unsigned char* salt, unsigned char* key) {
    return crypto_pwhash(key, kKeyBytes, password.data(), password.size(), salt,
                         crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool get_u32(const unsigned char*& p, const unsigned char* end, std::uint32_t& v) {
    if (end - p < 4) return false;
    v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    p += 4;
    return true;
}

// Each length comes before its bytes, so texts may be empty or hold zero bytes. {"ab", ""} becomes
// 4 + (4 + 2) + (4 + 0) = 14 bytes.
std::string serialize(const std::vector<std::string>& texts) {
    std::string out;
    put_u32(out, static_cast<std::uint32_t>(texts.size()));
    for (const auto& t : texts) {
        put_u32(out, static_cast<std::uint32_t>(t.size()));
        out += t;
    }
    return out;
}

// Accepts only a record that fills the range exactly. Nothing is reserved from the count, so one
// larger than the data simply fails at the first missing length. The result is assigned last, so a
// failure leaves out alone.
bool parse(const unsigned char* p, const unsigned char* end, std::vector<std::string>& out) {
    std::uint32_t count = 0;
    if (!get_u32(p, end, count)) return false;
    std::vector<std::string> texts;
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint32_t len = 0;
        if (!get_u32(p, end, len) || static_cast<std::size_t>(end - p) < len) return false;
        texts.emplace_back(reinterpret_cast<const char*>(p), len);
        p += len;
    }
    if (p != end) return false;
    out = std::move(texts);
    return true;
}

std::string parent_folder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool read_all(int fd, std::string& bytes) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread takes its own offset and leaves the descriptor's position alone, so a second read
        // through the same descriptor starts at byte 0 again.
        ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // shrank meanwhile: the short content fails authentication
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace file_replace_testing {
void set_before_rename_hook(Hook hook) { g_before_rename_hook = hook; }
}  // namespace file_replace_testing

// The order matters: the content is synced before the rename, so that after a crash the name
// cannot lead to half-written data. A failure up to and including the rename removes the temporary
// file and returns false.
bool replace_file_atomically(const std::string& path, const std::string& bytes) {
    if (!sodium_ready()) return false;
    const std::string folder = parent_folder(path);
    const std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (base.empty()) return false;

    // A unique hidden name in the same folder (rename is only atomic within
    // one file system); the ".tmp" ending keeps it out of "*.ext" listings.
    unsigned char rnd[8];
    randombytes_buf(rnd, sizeof rnd);
    char hex[2 * sizeof rnd + 1];
    sodium_bin2hex(hex, sizeof hex, rnd, sizeof rnd);
    const std::string temp = folder + "/." + base + "." + hex + ".tmp";

    // O_EXCL refuses a name already in use. The mode 0666 is cut down by the umask and stands when
    // there is no old file to copy a mode from.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && write_all(fd, bytes) && fsync(fd) == 0;
    // The close comes first in the expression so that it runs even after a failure; its own error
    // counts too.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        if (auto hook = g_before_rename_hook.load()) hook(temp);
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a folder that cannot be opened or synced does not
    // turn the result into a failure.
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return true;
}

FileContainer::~FileContainer() { close(); }

FileContainer::FileContainer(FileContainer&& other) noexcept { *this = std::move(other); }

// Releases what this object held, then takes over the descriptor. Clearing other.fd_ keeps the
// other destructor from closing it.
FileContainer& FileContainer::operator=(FileContainer&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        password_ = std::move(other.password_);
        fd_ = other.fd_;
        open_ = other.open_;
        exists_ = other.exists_;
        error_ = other.error_;
        other.fd_ = -1;
        other.open_ = false;
        other.exists_ = false;
    }
    return *this;
}

bool FileContainer::fail(ContainerError e) {
    error_ = e;
    return false;
}

// Checks neither header nor password; a wrong password shows only in read_record. Members are set
// after the last check, so a failed open leaves the container closed.
bool FileContainer::open_existing(const std::string& path, const std::string& password) {
    close();
    error_ = ContainerError::None;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno == ENOENT ? ContainerError::NotFound : ContainerError::OpenFailed);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ContainerError::OpenFailed);
    }
    path_ = path;
    password_ = password;
    fd_ = fd;
    open_ = true;
    exists_ = true;
    return true;
}

// A missing file leaves fd_ at -1 with open_ true and exists_ false: read_record then reports
// NotFound, while replace_record can create the file.
bool FileContainer::open_for_writing(const std::string& path, const std::string& password) {
    close();
    error_ = ContainerError::None;
    // Content is not written through this descriptor; asking for O_RDWR makes an unwritable file
    // fail here instead of being replaced later.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return fail(ContainerError::OpenFailed);
        if (::access(parent_folder(path).c_str(), W_OK | X_OK) != 0) return fail(ContainerError::OpenFailed);
    } else {
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            ::access(parent_folder(path).c_str(), W_OK | X_OK) != 0) {
            ::close(fd);
            return fail(ContainerError::OpenFailed);
        }
    }
    path_ = path;
    password_ = password;
    fd_ = fd;
    open_ = true;
    exists_ = fd >= 0;
    return true;
}

// Works on the descriptor, not the path, so it sees the file that was opened even if another has
// since been renamed over that name.
bool FileContainer::read_record(std::vector<std::string>& out) {
    error_ = ContainerError::None;
    if (!open_) return fail(ContainerError::NotOpen);
    if (!exists_) return fail(ContainerError::NotFound);
    if (!sodium_ready()) return fail(ContainerError::ReadFailed);
    std::string bytes;
    if (!read_all(fd_, bytes)) return fail(ContainerError::ReadFailed);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The prefix decides first: a 30-byte file with the right magic and version passes here and is
    // Unreadable at the next check, while a 4-byte file is BadFormat.
    if (bytes.size() < kPrefixBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0 || data[sizeof kMagic] != kVersion)
        return fail(ContainerError::BadFormat);
    if (bytes.size() < kHeaderBytes + kMacBytes) return fail(ContainerError::Unreadable);

    const unsigned char* salt = data + kPrefixBytes;
    const unsigned char* nonce = salt + kSaltBytes;
    const unsigned char* cipher = nonce + kNonceBytes;
    const std::size_t cipher_len = bytes.size() - kHeaderBytes;
    unsigned char key[kKeyBytes];
    if (!derive_key(password_, salt, key)) return fail(ContainerError::ReadFailed);
    std::string plain(cipher_len - kMacBytes, '\0');
    unsigned long long plain_len = 0;
    // The associated data must be the same 5 + 16 = 21 bytes as on encryption. The nonce is not
    // among them, but a changed nonce fails the tag check as well.
    int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(plain.data()), &plain_len, nullptr, cipher, cipher_len,
        data, kPrefixBytes + kSaltBytes, nonce, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) return fail(ContainerError::Unreadable);
    const auto* p = reinterpret_cast<const unsigned char*>(plain.data());
    bool parsed = parse(p, p + plain_len, out);
    sodium_memzero(plain.data(), plain.size());
    return parsed ? true : fail(ContainerError::Unreadable);
}

// Does not look at the old content, so it serves a new file and also replaces a record written
// under another password.
bool FileContainer::replace_record(const std::vector<std::string>& texts) {
    error_ = ContainerError::None;
    if (!open_) return fail(ContainerError::NotOpen);
    if (!sodium_ready()) return fail(ContainerError::WriteFailed);

    std::string plain = serialize(texts);
    std::string file(kHeaderBytes + plain.size() + kMacBytes, '\0');
    auto* data = reinterpret_cast<unsigned char*>(file.data());
    std::memcpy(data, kMagic, sizeof kMagic);
    data[sizeof kMagic] = kVersion;
    unsigned char* salt = data + kPrefixBytes;
    unsigned char* nonce = salt + kSaltBytes;
    // Salt and nonce are drawn anew on each call, so writing the same texts twice gives different
    // keys and different bytes.
    randombytes_buf(salt, kSaltBytes);
    randombytes_buf(nonce, kNonceBytes);
    unsigned char key[kKeyBytes];
    if (!derive_key(password_, salt, key)) return fail(ContainerError::WriteFailed);
    unsigned long long cipher_len = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceBytes, &cipher_len, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        data, kPrefixBytes + kSaltBytes, nullptr, nonce, key);
    sodium_memzero(key, sizeof key);
    sodium_memzero(plain.data(), plain.size());

    if (!replace_file_atomically(path_, file)) return fail(ContainerError::WriteFailed);

    // Follow the new file so that a later read sees what was just written.
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        exists_ = true;
    }
    return true;
}

// May be called on a closed container. path_ and error_ are kept, so last_error() still answers
// afterwards; the password bytes are overwritten before the string is emptied.
void FileContainer::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    open_ = false;
    exists_ = false;
    if (!password_.empty()) sodium_memzero(password_.data(), password_.size());
    password_.clear();
}

bool container_read(const std::string& path, const std::string& password, std::vector<std::string>& out) {
    FileContainer c;
    return c.open_existing(path, password) && c.read_record(out);
}

bool container_write(const std::string& path, const std::string& password, const std::vector<std::string>& texts) {
    FileContainer c;
    return c.open_for_writing(path, password) && c.replace_record(texts);
}

}  // namespace platform
