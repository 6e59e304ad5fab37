// Installs a recording text printer for the lifetime of the object, so that
// receipts printed through platform::text_printer() can be inspected.
#pragma once

#include "platform/text_printer.h"

namespace test {

struct ScopedRecordingPrinter {
    platform::RecordingTextPrinter printer;
    ScopedRecordingPrinter() { platform::set_text_printer(&printer); }
    ~ScopedRecordingPrinter() { platform::set_text_printer(nullptr); }
    ScopedRecordingPrinter(const ScopedRecordingPrinter&) = delete;
    ScopedRecordingPrinter& operator=(const ScopedRecordingPrinter&) = delete;
};

}  // namespace test
