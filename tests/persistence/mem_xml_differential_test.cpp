// Every document the writer produces must read, with an independent XML
// parser (python3's xml.etree), to the same tree it was written from, and
// with our own reader as well. Trees are random but seeded, with markup
// characters, quotes and UTF-8 text in names' values.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "persistence/xml/mem_xml_element.h"
#include "tests/support/temp_dir.h"

namespace lintrova::xml {
namespace {

// Writes each byte as two lowercase hex digits, as Python's bytes.hex() does, so both dumps
// compare byte for byte; "é" stored as C3 A9 becomes "c3a9".
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The same dump the python side prints.
void Dump(const CMemXMLElement& e, std::string& out) {
  out += "E " + e.Name() + "\n";
  for (const auto& a : e.Attributes()) out += "A " + a->Name() + " " + Hex(a->Value()) + "\n";
  out += "T " + Hex(e.Value()) + "\n";
  // Children come after the element's own T line. The Python side builds that line from the
  // element's text plus every child's tail, since our element holds one value.
  for (const auto& c : e.Children()) Dump(*c, out);
  out += "/E\n";
}

// A seeded mt19937 makes each seed build the same tree on every run, so a failure reported with
// its seed can be rebuilt.
class TreeMaker {
 public:
  explicit TreeMaker(unsigned seed) : random_(seed) {}

  std::unique_ptr<CMemXMLElement> Element(int depth) {
    auto e = std::make_unique<CMemXMLElement>(Name());
    // Pick(4) gives 0 to 3 attributes, and below 0 to 3 children while depth is under 4, so the
    // deepest elements sit at depth 4.
    const int attributes = Pick(4);
    for (int i = 0; i < attributes; ++i) {
      const std::string name = Name() + std::to_string(i);  // distinct even without regard to case
      e->Attributes().SetString(name, Value(false));
    }
    if (Pick(2)) e->SetValue(Value(true));
    if (depth < 4) {
      const int children = Pick(4);
      for (int i = 0; i < children; ++i) e->AddChild(Element(depth + 1));
    }
    // About one element in five is marked compact, so both layouts reach both readers.
    if (Pick(5) == 0) e->SetCompact(true);
    return e;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Name() {
    static const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static const std::string rest = first + "0123456789-.";
    // A name starts with a letter or underscore and has up to nine more characters, which may also
    // be digits, '-' or '.'.
    std::string name(1, first[Pick(static_cast<int>(first.size()))]);
    const int length = Pick(10);
    for (int i = 0; i < length; ++i) name += rest[Pick(static_cast<int>(rest.size()))];
    return name;
  }
  // Attribute values hold no line ends or tabs: XML readers normalise those.
  std::string Value(bool text) {
    static const std::vector<std::string> pieces = {
        "a", "Z", "0", " ", "<", ">", "&", "'", "\"", "%0D%0A", "&amp;", "\xC3\xA9", "\xE2\x82\xAC",
        ";", "=", "/", "]]"};
    std::string value;
    const int length = Pick(12);
    for (int i = 0; i < length; ++i) {
      value += pieces[Pick(static_cast<int>(pieces.size()))];
      // Only element text gets line ends and tabs, about one piece in eight.
      if (text && Pick(8) == 0) value += Pick(2) ? "\n" : "\t";
    }
    // Trimming here gives the value the readers return, since read values come back trimmed; the
    // Python side strips the same four blank characters.
    return std::string(TrimXmlValue(value));
  }

  std::mt19937 random_;
};

constexpr const char* kPythonDump = R"(
import sys, xml.etree.ElementTree as ET
def dump(e, out):
    out.append('E ' + e.tag)
    for k, v in e.attrib.items():
        out.append('A ' + k + ' ' + v.encode('utf-8').hex())
    text = (e.text or '') + ''.join((c.tail or '') for c in e)
    out.append('T ' + text.strip(' \t\r\n').encode('utf-8').hex())
    for c in e:
        dump(c, out)
    out.append('/E')
for path in sys.argv[1:]:
    out = []
    dump(ET.parse(path).getroot(), out)
    sys.stdout.write('\n'.join(out) + '\n')
)";

TEST(XmlDifferential, WrittenFilesReadTheSameWithAnIndependentParser) {
  if (std::system("python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with xml.etree is not installed";
  testing::TempDir dir;
  testing::WriteFile(dir / "dump.py", kPythonDump);
  std::string expected;
  std::string arguments;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    const auto tree = TreeMaker(seed).Element(0);
    const auto path = dir / ("t" + std::to_string(seed) + ".xml");
    // Even seeds write the XML declaration and odd seeds do not.
    ASSERT_TRUE(tree->SaveFile(path.string(), seed % 2 == 0));
    Dump(*tree, expected);
    arguments += " " + path.string();

    CMemXMLElement back;
    ASSERT_TRUE(back.ParseFile(path.string())) << path;
    std::string ours, original;
    Dump(back, ours);
    Dump(*tree, original);
    EXPECT_EQ(ours, original) << "our own reader, seed " << seed;
  }
  // One Python process parses all 150 files in seed order, and its output must equal the dumps
  // collected in that same order.
  const std::string command = "python3 " + (dir / "dump.py").string() + arguments;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string actual;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) actual.append(buffer, n);
  // pclose gives a nonzero status when the script exits with an error, as it does when ET.parse
  // rejects a file.
  ASSERT_EQ(::pclose(pipe), 0) << "python could not parse a written file";
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace lintrova::xml
