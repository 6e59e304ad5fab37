// What the fuzz targets share: a window-system application object (fonts
// and printers need one), a scratch folder per process and writing an
// input into a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Creates the application object (offscreen) once and gives the scratch
// folder, with a trailing "/".
const std::string& scratch_folder();
// Writes the bytes into the file (created or replaced) and gives its path.
std::string write_input(const std::string& name, const uint8_t* data, std::size_t size);

}  // namespace fuzz
