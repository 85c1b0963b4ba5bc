// Feeds arbitrary bytes to the XML reader, then writes what it read and
// reads that again: nothing may crash, leak or overflow, and the written
// length must be what GetWriteLength promised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "persistence/xml/mem_xml_element.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lintrova::xml::CMemXMLElement;
  CMemXMLElement root;
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!root.ParseBuffer(input)) return 0;
  root.FindElement("Options");
  root.FindElement("ShortcutKeyList:ControlKeyList:ControlKey[3]");
  root.FindElement("device_reference:ip_address=127.0.0.1");
  const std::string text = root.ToText(true);
  if (root.GetWriteLength(true) != text.size()) std::abort();
  std::string buffer(text.size() + 1, '\0');
  if (!root.SaveBuffer(buffer.data(), buffer.size(), true, true)) std::abort();
  CMemXMLElement again;
  again.ParseBuffer(text);
  root.SetCompact(true);
  again.ParseBuffer(root.ToText(false));
  return 0;
}
