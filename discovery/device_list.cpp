// The device list: merging, queries, edits, result text and files.
#include "discovery/device_list.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <sstream>

#include "persistence/xml/atomic_file.h"
#include "platform/regular_file.h"
#include "persistence/xml/mem_xml_element.h"

namespace lintrova::discovery {

namespace {

// The file columns, in the order of the comma-separated header.
constexpr std::array<Field, 9> kFileFields = {Field::IpAddress,  Field::TelnetPort, Field::Password,
                                              Field::MacAddress, Field::Name,       Field::PartNum,
                                              Field::ModelName,  Field::Location,   Field::GuiName};
// Index-aligned with kFileFields: entry i is the header name of column kFileFields[i]. Export
// writes these names and ImportCsvText looks them up.
constexpr std::array<const char*, 9> kCsvHeader = {"IP Address", "Telnet Port", "Password", "MAC Address", "Name",
                                                   "Part #",     "Model Name",  "Location", "GuiName"};
// Also index-aligned with kFileFields: these are the child element names that ImportXmlText reads
// for each device.
constexpr std::array<const char*, 9> kPlainNames = {"ip_address", "telnet_port", "password", "mac_address", "name",
                                                    "part_num",   "model_name",  "location", "GuiName"};

// Strips spaces and tabs at both ends only; an empty text, or one of blanks alone, gives an empty
// view.
std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The unsigned char casts keep std::tolower defined for bytes above 0x7F; texts of different
// length are never equal.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Only the text from the last dot on is compared, so "list.XML" is true while "list.xml.bak" and a
// name without a dot are false.
bool IsXmlName(const std::string& fileName) {
  std::size_t dot = fileName.rfind('.');
  return dot != std::string::npos && EqualsIgnoringCase(std::string_view(fileName).substr(dot), ".xml");
}

// Unlike SplitCommaList, this trims spaces and tabs at both ends of each item. It never returns an
// empty vector: "" gives one empty item, and "a,,b" gives "a", "", "b".
std::vector<std::string> SplitPlain(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    items.emplace_back(Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

// One octet's number: digits read as far as they go, like atoi.
long OctetValue(std::string_view octet) {
  long value = 0;
  for (char c : octet) {
    if (c < '0' || c > '9') break;
    // The cap keeps a long run of digits from overflowing long; capped values tie, so "2000000"
    // and "3000000" compare equal, while both still sort above "255".
    value = std::min(value * 10 + (c - '0'), 1000000L);
  }
  return value;
}

bool InList(const std::string& value, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

bool InRange(const std::string& ip, std::string_view from, std::string_view to) {
  return (from.empty() || CompareAddresses(from, ip) <= 0) && (to.empty() || CompareAddresses(ip, to) <= 0);
}

// Only a regular file of at most 16 MB: a FIFO or a device is refused at
// once (never waited on), and `why` says what the name is.
std::string ReadTextFile(const std::string& fileName, bool* ok, std::string* why) {
  std::string text;
  const auto error = ReadRegularFile(fileName, xml::kMaxInputBytes, text);
  *ok = !error;
  if (error) *why = error->Reason();
  return text;
}

// Splits at LF and drops one CR before it, so CR LF and LF files read alike. A final LF adds no
// empty line, but blank lines inside stay: "a\r\n\r\nb\n" gives "a", "", "b". Empty text gives no
// lines.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Inserts a CR before every LF, so "a\nb\n" becomes "a\r\nb\r\n"; the reserve assumes about one
// line end per 16 bytes and only saves reallocations.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Turns the writer's optional error into a bool; reason may be null, and then the message is
// dropped.
bool WriteAtomically(const std::string& fileName, std::string_view bytes, std::string* reason) {
  const auto error = xml::WriteFileAtomically(fileName, bytes);
  if (!error) return true;
  if (reason) *reason = error->Message();
  return false;
}

}  // namespace

// Only leading spaces are removed, not tabs or trailing blanks, so "a ,b" keeps "a ". An item of
// spaces alone becomes empty, and "" gives one empty item.
std::vector<std::string> SplitCommaList(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    std::size_t first = item.find_first_not_of(' ');
    items.emplace_back(first == std::string_view::npos ? std::string_view{} : item.substr(first));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

int CompareAddresses(std::string_view a, std::string_view b) {
  for (int octet = 0; octet < 4; ++octet) {
    std::size_t dotA = a.find('.'), dotB = b.find('.');
    long x = OctetValue(a.substr(0, dotA)), y = OctetValue(b.substr(0, dotB));
    if (x != y) return x < y ? -1 : 1;
    a = dotA == std::string_view::npos ? std::string_view{} : a.substr(dotA + 1);
    b = dotB == std::string_view::npos ? std::string_view{} : b.substr(dotB + 1);
  }
  return 0;
}

// Starts a run: Merge clears the flag on each record that answers, so RemoveUnconfirmed keeps only
// records answered again.
void DeviceList::MarkAllUnconfirmed() {
  for (auto& record : records_) record.unconfirmed = true;
}

// Drops every record still flagged, including records added by imports or edits.
void DeviceList::RemoveUnconfirmed() {
  std::erase_if(records_, [](const DeviceRecord& record) { return record.unconfirmed; });
}

// An invalid answer changes nothing. An answer with a MAC matches only a record with both the same
// address and the same MAC. An answer without one, such as the single-line form, is applied only
// when exactly one record has that address.
bool DeviceList::Merge(const std::string& ip, const ParsedAnswer& answer, bool* full) {
  if (!answer.valid) return false;
  DeviceRecord* match = nullptr;
  if (!answer.macAddress.empty()) {
    for (auto& record : records_) {
      if (record[Field::IpAddress] == ip && record[Field::MacAddress] == answer.macAddress) {
        match = &record;
        break;
      }
    }
  } else {
    auto sameIp = [&](const DeviceRecord& record) { return record[Field::IpAddress] == ip; };
    // Zero records means there is nothing to update. Two or more records at one address, which
    // happens when that address answered with a different MAC, make a single-line answer
    // unattributable, so it is ignored.
    if (std::count_if(records_.begin(), records_.end(), sameIp) != 1) return false;
    match = &*std::find_if(records_.begin(), records_.end(), sameIp);
  }
  bool changed = false;
  // Sets only the fields the answer carries and counts a change only when the text differs, so a
  // repeated identical answer returns false.
  auto update = [&](Field field, const std::optional<std::string>& value) {
    if (value && (*match)[field] != *value) {
      (*match)[field] = *value;
      changed = true;
    }
  };
  if (match) {
    // Version and name are taken only from answers that carried a MAC; the part number is written
    // only when Merge creates the record.
    if (!answer.macAddress.empty()) {
      update(Field::Version, answer.version);
      update(Field::Name, answer.name);
    }
    update(Field::HasPassword, answer.hasPassword);
    update(Field::TelnetPort, answer.telnetPort);
    update(Field::ModelName, answer.modelName);
    // Any matched answer confirms the record, even when no field changed.
    match->unconfirmed = false;
    return changed;
  }
  // Only an answer with a MAC may create a record.
  if (answer.macAddress.empty()) return false;
  // Updates to existing records still apply at the cap; only new records are refused, and full
  // tells the caller why.
  if (records_.size() >= kMaxDevices) {
    if (full) *full = true;
    return false;
  }
  DeviceRecord record;
  record[Field::IpAddress] = ip;
  record[Field::MacAddress] = answer.macAddress;
  record[Field::Name] = answer.name.value_or("");
  record[Field::PartNum] = answer.partNum.value_or("");
  record[Field::Version] = answer.version.value_or("");
  record[Field::HasPassword] = answer.hasPassword.value_or("");
  record[Field::TelnetPort] = answer.telnetPort.value_or("");
  record[Field::ModelName] = answer.modelName.value_or("");
  // The new record starts with included false, so it joins the result only when a query includes
  // it.
  records_.push_back(std::move(record));
  return true;
}

void DeviceList::IncludeAll() {
  for (auto& record : records_) record.included = true;
}

// The criteria combine with AND, and an empty criterion matches everything. Without overwrite,
// records already included stay included, so successive calls widen the result. For example,
// locations "Lab, Office" gives {"Lab", "Office"}, and a record located "Office" qualifies at any
// address.
void DeviceList::IncludeFiltered(std::string_view from, std::string_view to, std::string_view locations,
                                 std::string_view models, bool overwrite) {
  auto locationList = SplitCommaList(locations);
  auto modelList = SplitCommaList(models);
  for (auto& record : records_) {
    if (overwrite) record.included = false;
    // The emptiness tests use the raw texts: a locations text of "," is not empty, splits into two
    // empty items, and so matches only records without a location.
    if (InRange(record[Field::IpAddress], from, to) &&
        (locations.empty() || InList(record[Field::Location], locationList)) &&
        (models.empty() || InList(record[Field::ModelName], modelList))) {
      record.included = true;
    }
  }
}

void DeviceList::IncludeRange(std::string_view from, std::string_view to, bool overwrite) {
  IncludeFiltered(from, to, {}, {}, overwrite);
}

void DeviceList::IncludeModels(std::string_view models, bool overwrite) {
  IncludeFiltered({}, {}, {}, models, overwrite);
}

void DeviceList::IncludeLocations(std::string_view locations, bool overwrite) {
  IncludeFiltered({}, {}, locations, {}, overwrite);
}

// Writes one device_reference per included record, in list order. All eleven attributes are always
// present, with empty fields as empty values and the password included.
std::string DeviceList::ResultText() const {
  xml::CMemXMLElement root("devices");
  static constexpr std::array<std::pair<const char*, Field>, 11> kAttributes = {{
      {"ip_address", Field::IpAddress},
      {"part_num", Field::PartNum},
      {"version", Field::Version},
      {"name", Field::Name},
      {"mac_address", Field::MacAddress},
      {"telnet_port", Field::TelnetPort},
      {"has_password", Field::HasPassword},
      {"password", Field::Password},
      {"model_name", Field::ModelName},
      {"location", Field::Location},
      {"GuiName", Field::GuiName},
  }};
  for (const auto& record : records_) {
    if (!record.included) continue;
    auto device = std::make_unique<xml::CMemXMLElement>("device_reference");
    for (const auto& [name, field] : kAttributes) {
      device->Attributes().Append(std::make_unique<xml::CMemXMLAttribute>(name, record[field]));
    }
    root.Children().Append(std::move(device));
  }
  return root.ToText(true);
}

// Only the first record at ip changes; when no record has that address, nothing changes.
void DeviceList::SetLocation(std::string_view ip, std::string_view location) {
  for (auto& record : records_) {
    if (record[Field::IpAddress] == ip) {
      record[Field::Location] = location;
      return;
    }
  }
}

// Works like SetLocation, but an unknown address adds a record that holds just the address, MAC
// and location and is not included.
void DeviceList::AssignLocation(std::string_view ip, std::string_view mac, std::string_view location) {
  for (auto& record : records_) {
    if (record[Field::IpAddress] == ip) {
      record[Field::Location] = location;
      return;
    }
  }
  DeviceRecord record;
  record[Field::IpAddress] = ip;
  record[Field::MacAddress] = mac;
  record[Field::Location] = location;
  records_.push_back(std::move(record));
}

// Updates the first record whose MAC or address matches, and keeps that record's own address and
// MAC even when the given ones differ. Every other given field overwrites, empty ones too.
bool DeviceList::AddDevice(std::string_view ip, std::string_view mac, std::string_view port, std::string_view password,
                           std::string_view partNum, std::string_view model, std::string_view hostName,
                           std::string_view group, std::string_view guiName) {
  DeviceRecord* found = nullptr;
  for (auto& record : records_) {
    // Either key finds the record: a second record with a known address
    // would silence that address's single-line answers.
    if ((!mac.empty() && record[Field::MacAddress] == mac) || (!ip.empty() && record[Field::IpAddress] == ip)) {
      found = &record;
      break;
    }
  }
  // Creating a record needs both keys and includes it at once. On an existing record, a non-empty
  // password sets HasPassword to "yes", while an empty one clears Password but leaves HasPassword
  // unchanged.
  if (!found) {
    if (ip.empty() || mac.empty()) return false;
    records_.emplace_back();
    found = &records_.back();
    (*found)[Field::IpAddress] = ip;
    (*found)[Field::MacAddress] = mac;
    (*found)[Field::HasPassword] = password.empty() ? "no" : "yes";
    found->included = true;
  } else if (!password.empty()) {
    (*found)[Field::HasPassword] = "yes";
  }
  (*found)[Field::TelnetPort] = port;
  (*found)[Field::Password] = password;
  (*found)[Field::PartNum] = partNum;
  (*found)[Field::ModelName] = model;
  (*found)[Field::Name] = hostName;
  (*found)[Field::Location] = group;
  (*found)[Field::GuiName] = guiName;
  return true;
}

// Removes the first record with that MAC, or nothing; the result is true either way. An empty mac
// removes the first record that has no MAC.
bool DeviceList::DeleteDevice(std::string_view mac) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [&](const DeviceRecord& record) { return record[Field::MacAddress] == mac; });
  if (it != records_.end()) records_.erase(it);
  return true;
}

// Writes only included records; an empty name fails with a reason before any file is touched.
bool DeviceList::Export(const std::string& fileName, std::string* reason) const {
  if (fileName.empty()) {
    if (reason) *reason = "No file name";
    return false;
  }
  // A ".xml" name, in any letter case, gets the ResultText XML with CR LF line ends.
  if (IsXmlName(fileName)) return WriteAtomically(fileName, WithCrLf(ResultText()), reason);
  // These names must stay in step with kCsvHeader, since ImportCsvText finds the columns by them.
  std::string text = "IP Address, Telnet Port, Password, MAC Address, Name, Part #, Model Name, Location, GuiName\n";
  for (const auto& record : records_) {
    if (!record.included) continue;
    // The first eight columns are written as they are, each followed by ", "; the trimming in
    // SplitPlain removes the blank again when the file is read.
    for (std::size_t column = 0; column + 1 < kFileFields.size(); ++column) {
      text += record[kFileFields[column]];
      text += ", ";
    }
    const std::string& guiName = record[Field::GuiName];
    // Only the last column is quoted, and only when it holds a comma.
    text += guiName.find(',') == std::string::npos ? guiName : "\"" + guiName + "\"";
    text += '\n';
  }
  return WriteAtomically(fileName, WithCrLf(text), reason);
}

// values are in kFileFields order, so values[0] is the address. For a record already at that
// address, only non-empty values overwrite, and its HasPassword and import time stay. Otherwise a
// new record gets all nine values.
void DeviceList::StoreImported(const std::array<std::string, 9>& values) {
  for (auto& record : records_) {
    if (record[Field::IpAddress] != values[0]) continue;
    for (std::size_t column = 0; column < kFileFields.size(); ++column) {
      if (!values[column].empty()) record[kFileFields[column]] = values[column];
    }
    return;
  }
  DeviceRecord record;
  for (std::size_t column = 0; column < kFileFields.size(); ++column) record[kFileFields[column]] = values[column];
  // HasPassword follows the Password column, which is index 2 of kFileFields.
  record[Field::HasPassword] = values[2].empty() ? "no" : "yes";
  // The stamp is local time as month/day/two-digit year, a dash, then hours:minutes:seconds;
  // localtime_r fills a caller-owned tm.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // The import time's stored form has a two-digit year; it is only shown.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
  std::strftime(stamp, sizeof stamp, "%m/%d/%y-%H:%M:%S", &local);
#pragma GCC diagnostic pop
  record[Field::ImportTime] = stamp;
  records_.push_back(std::move(record));
}

// The first line must name at least one known column, or nothing changes and false is returned.
// With mergeForm, header names must match exactly, "Group" stands for Location, and rows are added
// to the list. Otherwise names match in any letter case and the list is replaced.
bool DeviceList::ImportCsvText(std::string_view text, bool mergeForm) {
  auto lines = Lines(text);
  if (lines.empty()) return false;
  auto header = SplitPlain(lines[0]);
  std::array<int, 9> columnOf;
  columnOf.fill(-1);
  bool any = false;
  // Only the first nine header items are examined, and a name seen twice maps to the later item.
  // For example, "ip address, Name" maps field 0 to item 0 and field 4 to item 1. Here field is a
  // kFileFields index, not a Field value.
  for (std::size_t item = 0; item < header.size() && item < 9; ++item) {
    for (std::size_t field = 0; field < 9; ++field) {
      std::string_view expected = (mergeForm && field == 7) ? "Group" : kCsvHeader[field];
      bool same = mergeForm ? header[item] == expected : EqualsIgnoringCase(header[item], expected);
      if (same) {
        columnOf[field] = static_cast<int>(item);
        any = true;
      }
    }
  }
  if (!any) return false;
  // The list is cleared only after the header was accepted, so a file without known columns leaves
  // it intact.
  if (!mergeForm) records_.clear();
  for (std::size_t line = 1; line < lines.size(); ++line) {
    if (lines[line].empty()) continue;
    auto items = SplitPlain(lines[line]);
    std::array<std::string, 9> values;
    for (std::size_t field = 0; field < 9; ++field) {
      int column = columnOf[field];
      // Columns that a row lacks, or that the header did not name, stay empty; StoreImported
      // treats empty as "keep" for an existing record.
      if (column >= 0 && static_cast<std::size_t>(column) < items.size()) values[field] = items[column];
    }
    // The cap is checked before each row, so once it is reached, later rows are skipped even if
    // they would only update an existing record.
    if (records_.size() >= kMaxDevices) break;
    StoreImported(values);
  }
  return true;
}

// A parse failure or a root without children leaves the list untouched; otherwise the list is
// replaced. Every child of the root counts as a device, whatever its name. Each value is taken
// from that child's element named in kPlainNames, trimmed.
bool DeviceList::ImportXmlText(std::string_view text) {
  xml::CMemXMLElement root;
  if (!root.ParseBuffer(text) || root.GetChildCount() == 0) return false;
  records_.clear();
  for (const auto& child : root.Children()) {
    std::array<std::string, 9> values;
    for (std::size_t field = 0; field < 9; ++field) {
      if (auto* item = child->FindElement(kPlainNames[field])) values[field] = Trim(item->Value());
    }
    if (records_.size() >= kMaxDevices) break;
    StoreImported(values);
  }
  return true;
}

bool DeviceList::Import(const std::string& fileName, bool* loaded, std::string* reason) {
  *loaded = false;
  if (fileName.empty()) return false;
  bool readable = false;
  std::string why;
  std::string text = ReadTextFile(fileName, &readable, &why);
  if (!readable) {
    if (reason) *reason = "Cannot open " + fileName + ": " + why;
    return false;
  }
  if (IsXmlName(fileName)) {
    std::string joined;
    // Line ends are removed and the lines are concatenated directly before parsing.
    for (const auto& line : Lines(text)) joined += line;
    *loaded = ImportXmlText(joined);  // an unreadable or empty tree leaves the list as it was
    // The XML path returns true once the file was read; loaded tells whether its devices replaced
    // the list.
    return true;
  }
  if (!ImportCsvText(text, false)) {
    if (reason) *reason = fileName + " has no known column in its first line";
    return false;
  }
  *loaded = true;
  return true;
}

// Always reads the file as comma-separated text in merge form; the name's extension is not
// checked.
bool DeviceList::Merge(const std::string& fileName, std::string* reason) {
  if (fileName.empty()) return false;
  bool readable = false;
  std::string why;
  std::string text = ReadTextFile(fileName, &readable, &why);
  if (!readable) {
    if (reason) *reason = "Cannot open " + fileName + ": " + why;
    return false;
  }
  if (!ImportCsvText(text, true)) {
    if (reason) *reason = fileName + " has no known column in its first line";
    return false;
  }
  return true;
}

}  // namespace lintrova::discovery
