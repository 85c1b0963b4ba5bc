/*
 * Encodes traffic records into the tagged hex file and decodes such bytes back into records.
 * Writing turns each non-marker record into an optional time-stamp record followed by a command or
 * response record. Reading walks the records from the start and holds a time-stamp payload until
 * the next data record, which AddData attaches it to while splitting long payloads. Decoding stops
 * at the first bad or short record and reports which problem ended it, keeping the records before
 * it.
 */
#include "persistence/hex_file.h"

#include <cstdio>
#include <optional>

namespace lintrova {

namespace {

constexpr std::string_view kMagic = "O2\x14";
// kMagic, the type, the type plus 0x14 and the four-byte length field make the nine bytes before
// each payload.
constexpr std::size_t kTagBytes = 9;
// The largest value four hexadecimal digits hold; EncodeHexRecord cuts longer payloads to it.
constexpr std::size_t kMaxPayload = 0xFFFF;

// "1F\0\0", "1000": the digits without leading zeros, NUL padded.
std::string LengthField(std::size_t length) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%zX", length);
  std::string field(digits);
  // resize only pads here, because kMaxPayload keeps the digits at four or fewer.
  field.resize(4, '\0');
  return field;
}

// Hexadecimal digits up to the first NUL; nullopt for anything else.
std::optional<std::size_t> ParseLengthField(std::string_view field) {
  std::size_t value = 0;
  for (char c : field) {
    // A NUL ends the digits, so "1F\0\0" reads as 31 and a field of four NULs as 0.
    if (c == '\0') break;
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<std::size_t>(digit);
  }
  return value;
}

void AddData(HexImport& result, Side side, std::string timeStamp, std::string_view payload) {
  // A payload longer than a record holds becomes several records; the time
  // stamp belongs to the first.
  do {
    // An empty payload still makes one empty record, because the body runs before the test.
    const std::string_view piece = payload.substr(0, kRecordCapacity);
    result.records.push_back(TrafficRecord{std::move(timeStamp), side, std::string(piece)});
    // Cleared after the move so later pieces carry no time stamp and the moved-from string is in a
    // known state.
    timeStamp.clear();
    payload.remove_prefix(piece.size());
  } while (!payload.empty());
}

}  // namespace

std::string EncodeHexRecord(HexRecordType type, std::string_view payload) {
  payload = payload.substr(0, kMaxPayload);
  std::string record(kMagic);
  record += static_cast<char>(type);
  record += static_cast<char>(static_cast<unsigned char>(type) + 0x14);
  record += LengthField(payload.size());
  record.append(payload);
  return record;
}

std::string EncodeHexFile(const std::vector<RecordPtr>& records) {
  std::string file;
  for (const RecordPtr& r : records) {
    if (r->marker) continue;  // the file holds traffic only
    if (!r->timeStamp.empty()) file += EncodeHexRecord(HexRecordType::TimeStamp, r->timeStamp);
    file += EncodeHexRecord(r->kind == Side::Command ? HexRecordType::Command : HexRecordType::Response, r->data);
  }
  return file;
}

HexImport DecodeHexFile(std::string_view bytes) {
  HexImport result;
  std::string pendingTimeStamp;
  while (!bytes.empty()) {
    if (bytes.size() < kTagBytes) {
      // With fewer than nine bytes left, a start that matches the magic as far as it goes counts
      // as a cut-off record and anything else as a bad header; for example, five bytes beginning
      // with kMagic give Truncated.
      result.problem = bytes.substr(0, 3) == kMagic.substr(0, std::min<std::size_t>(3, bytes.size()))
                           ? HexImport::Problem::Truncated
                           : HexImport::Problem::BadHeader;
      break;
    }
    const auto type = static_cast<unsigned char>(bytes[3]);
    const auto length = ParseLengthField(bytes.substr(5, 4));
    if (bytes.substr(0, 3) != kMagic || type < 1 || type > 3 || !length) {
      result.problem = HexImport::Problem::BadHeader;
      break;
    }
    // size is at least kTagBytes here, so the subtraction cannot wrap; 20 bytes with length 0x1F
    // leave 11 < 31 and give Truncated.
    if (bytes.size() - kTagBytes < *length) {
      result.problem = HexImport::Problem::Truncated;
      break;
    }
    const std::string_view payload = bytes.substr(kTagBytes, *length);
    bytes.remove_prefix(kTagBytes + *length);
    if (type == static_cast<unsigned char>(HexRecordType::TimeStamp)) {
      // A later time stamp replaces one still pending, and a time stamp at the end of the file is
      // dropped.
      pendingTimeStamp = payload;
      continue;
    }
    AddData(result, type == 1 ? Side::Command : Side::Response, std::move(pendingTimeStamp), payload);
    pendingTimeStamp.clear();
  }
  return result;
}

}  // namespace lintrova
