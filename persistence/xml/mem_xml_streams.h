// Byte sinks the XML writer writes into: a file written through a temporary
// file and a rename, a caller's fixed buffer, a growing string and a counter
// (which makes the written length exact by construction).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "persistence/xml/atomic_file.h"

namespace lintrova::xml {

class CMemXMLOutStream {
 public:
  virtual ~CMemXMLOutStream() = default;
  virtual void Write(std::string_view bytes) = 0;
  void Put(char byte) { Write(std::string_view(&byte, 1)); }
  // Bytes written so far.
  virtual std::size_t Position() const = 0;
};

// Writes into a buffer of fixed capacity; passing it throws
// "Write buffer overflow".
class CMemXMLOutBuffer final : public CMemXMLOutStream {
 public:
  CMemXMLOutBuffer(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  void Write(std::string_view bytes) override;
  std::size_t Position() const override { return fill_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t fill_ = 0;
};

class CMemXMLOutString final : public CMemXMLOutStream {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  std::size_t Position() const override { return text_.size(); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class CMemXMLOutCounter final : public CMemXMLOutStream {
 public:
  void Write(std::string_view bytes) override { count_ += bytes.size(); }
  std::size_t Position() const override { return count_; }

 private:
  std::size_t count_ = 0;
};

// Stages output in 1024 bytes and writes it to a temporary file beside the
// target; Commit renames it over the target. A failure throws with the
// system's reason; an uncommitted file is removed.
class CMemXMLOutFile final : public CMemXMLOutStream {
 public:
  explicit CMemXMLOutFile(const std::string& path);
  void Write(std::string_view bytes) override;
  std::size_t Position() const override { return written_ + staged_.size(); }
  void Commit();

 private:
  void Flush();

  AtomicFile file_;
  std::string staged_;
  std::size_t written_ = 0;
};

}  // namespace lintrova::xml
