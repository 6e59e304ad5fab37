// Password-protected file holding one record of texts (UTF-8 strings).
//
// Byte format (version 1):
//   magic "PLTC" | version byte 1 | salt (16 bytes) | nonce (24 bytes) |
//   XChaCha20-Poly1305 ciphertext of the record, with magic, version and salt
//   as associated data.
// The key comes from Argon2id at its minimum cost (opening takes well under
// a millisecond; the file is opened at every login and window creation).
// The record inside is a little-endian u32 count, then per text a u32 length
// and its bytes.
//
// No locks are taken: readers are never shut out. Replacing the record writes
// a new file beside the old one, flushes it to disk and renames it over the
// original, so a crash at any point leaves either the old or the new file
// whole, and nothing of older, longer content survives.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class ContainerError {
    None,
    NotOpen,       // operation on a closed container
    NotFound,      // open_existing: the file does not exist
    OpenFailed,    // the file (or its folder, for writing) is not accessible
    ReadFailed,    // I/O error while reading
    BadFormat,     // wrong magic or version, or too short to be a container
    Unreadable,    // wrong password, or the file was truncated or altered
    WriteFailed,   // the new file could not be written, flushed or renamed
};

class FileContainer {
public:
    FileContainer() = default;
    ~FileContainer();
    FileContainer(const FileContainer&) = delete;
    FileContainer& operator=(const FileContainer&) = delete;
    FileContainer(FileContainer&& other) noexcept;
    FileContainer& operator=(FileContainer&& other) noexcept;

    // Opens a file that must already exist and be readable.
    bool open_existing(const std::string& path, const std::string& password);
    // Opens for writing: an existing file must be readable and writable; a
    // missing one needs a writable folder and is created by the first
    // replace_record() (so a failed write never leaves an empty file behind).
    bool open_for_writing(const std::string& path, const std::string& password);

    // Reads the record. Fails on a missing (not yet written) file, bad magic,
    // a wrong password, or a truncated or altered file; `out` is only
    // changed on success.
    bool read_record(std::vector<std::string>& out);

    // Replaces the whole content with one record of `texts`, atomically.
    bool replace_record(const std::vector<std::string>& texts);

    void close();
    bool is_open() const { return open_; }
    ContainerError last_error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    bool fail(ContainerError e);

    std::string path_;
    std::string password_;
    int fd_ = -1;          // the opened file, when it existed
    bool open_ = false;
    bool exists_ = false;  // false while a file opened for writing is not yet created
    ContainerError error_ = ContainerError::None;
};

// Opens, reads and closes in one go.
bool container_read(const std::string& path, const std::string& password, std::vector<std::string>& out);
// Opens for writing (creating when missing), replaces the record, closes.
bool container_write(const std::string& path, const std::string& password, const std::vector<std::string>& texts);

// Replaces the file at `path` by `bytes`: writes a temporary file in the
// same folder, flushes it, renames it over `path` and flushes the folder.
// Keeps the mode of an existing file. Used for every file the program
// rewrites in place.
bool replace_file_atomically(const std::string& path, const std::string& bytes);

namespace file_replace_testing {
// Called (when set) after the temporary file is complete and flushed, just
// before it is renamed over the original. Lets tests interrupt a write.
using Hook = void (*)(const std::string& temp_path);
void set_before_rename_hook(Hook hook);
}  // namespace file_replace_testing

}  // namespace platform
