/*
 * Each AtomicFile method passes straight to its AtomicWriter, so the XML library gets the program
 * writer's temporary-file, rename and error behaviour unchanged.
 */
#include "persistence/xml/atomic_file.h"

namespace lintrova::xml {

AtomicFile::AtomicFile(std::string path) : writer_(std::move(path)) {}

std::optional<SystemError> AtomicFile::Open() { return writer_.Open(); }

std::optional<SystemError> AtomicFile::Write(std::string_view bytes) { return writer_.Write(bytes); }

std::optional<SystemError> AtomicFile::Commit() { return writer_.Commit(); }

void AtomicFile::Discard() { writer_.Discard(); }

std::optional<SystemError> WriteFileAtomically(const std::string& path, std::string_view text) {
  // The global qualifier calls the platform function, not this one again.
  return lintrova::WriteFileAtomically(path, text);
}

}  // namespace lintrova::xml
