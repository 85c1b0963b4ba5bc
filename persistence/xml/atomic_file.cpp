#include "persistence/xml/atomic_file.h"

namespace lintrova::xml {

AtomicFile::AtomicFile(std::string path) : writer_(std::move(path)) {}

bool AtomicFile::Check(const std::optional<SystemError>& error) {
  if (!error) return true;
  error_ = error->Message();
  return false;
}

bool AtomicFile::Open() { return Check(writer_.Open()); }

bool AtomicFile::Write(std::string_view bytes) { return Check(writer_.Write(bytes)); }

bool AtomicFile::Commit() { return Check(writer_.Commit()); }

void AtomicFile::Discard() { writer_.Discard(); }

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
  const auto failed = lintrova::WriteFileAtomically(path, text);
  if (failed && error) *error = failed->Message();
  return !failed;
}

}  // namespace lintrova::xml
