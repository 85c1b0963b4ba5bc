// The XML library's reading, writing and path look-up, case by case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "persistence/xml/mem_xml_element.h"
#include "tests/support/temp_dir.h"

namespace lintrova::xml {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Parses and writes back without declaration; "FAIL" when the parse fails.
std::string RoundTrip(const std::string& input) {
  CMemXMLElement root;
  if (!root.ParseBuffer(input)) return "FAIL";
  return root.ToText(false);
}

struct ReadCase {
  const char* what;
  std::string input;
  std::string written;  // the tree written back, or "FAIL"
};

class XmlReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmlReadTable, ReadsAndWritesBack) {
  EXPECT_EQ(RoundTrip(GetParam().input), GetParam().written) << GetParam().what;
}

// A child or a text goes on its own line, an element with neither is written as <a/>, and
// attributes are written in double quotes. Texts before and after children are joined and written
// after the last child ("t1t2"). Closing tags match in any letter case and are written with the
// opening spelling. A decimal reference gives one byte, so 233 becomes 0xE9 rather than UTF-8,
// while 300, which no byte holds, stays literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReadTable,
    ::testing::Values(
        ReadCase{"declaration, comment and text before the root are skipped",
                 "<?xml version=\"1.0\"?>\n<!-- c -->junk<a/>trailing <b>", "<a/>"},
        ReadCase{"two empty children, one per line", "<r><a/><b/></r>", "<r>\n<a/>\n<b/>\n</r>"},
        ReadCase{"one attribute, no blank before />", "<a x='1' />", "<a x=\"1\"/>"},
        ReadCase{"text on its own line", "<a x=\"1\">  hello \n</a>", "<a x=\"1\">\nhello\n</a>"},
        ReadCase{"children then text", "<a>t1<b/>t2</a>", "<a>\n<b/>t1t2\n</a>"},
        ReadCase{"blanks around the equals sign", "<a x = \"1\"\ty\n=\n'2'/>", "<a x=\"1\" y=\"2\"/>"},
        ReadCase{"unquoted value fails", "<a x=1/>", "FAIL"}, ReadCase{"missing equals fails", "<a x \"1\"/>", "FAIL"},
        ReadCase{"missing closing quote fails", "<a x=\"1/>", "FAIL"},
        ReadCase{"text right after a closing quote fails", "<a x=\"1\"y=\"2\"/>", "FAIL"},
        ReadCase{"only blanks may follow the self-closing slash", "<a / x=\"1\">", "FAIL"},
        ReadCase{"closing tag in another letter case", "<Abc>t</aBC>", "<Abc>\nt\n</Abc>"},
        ReadCase{"closing tag with another name fails", "<a>t</b>", "FAIL"},
        ReadCase{"closing tag as the first tag fails", "</a>", "FAIL"},
        ReadCase{"end inside an element fails", "<a><b>text</b>", "FAIL"},
        ReadCase{"end inside a tag fails", "<a><b x=\"1\"", "FAIL"}, ReadCase{"no root fails", "just text", "FAIL"},
        ReadCase{"empty input fails", "", "FAIL"},
        ReadCase{"a comment ends at its first >", "<a><!-- x > y -->z</a>", "<a>\ny --&gt;z\n</a>"},
        ReadCase{"a > inside quotes does not end a tag", "<a x=\"1>2\"/>", "<a x=\"1&gt;2\"/>"},
        ReadCase{"the five entities", "<a x=\"&lt;&gt;&amp;&apos;&quot;\">&lt;&gt;&amp;&apos;&quot;</a>",
                 "<a x=\"&lt;&gt;&amp;&apos;&quot;\">\n&lt;&gt;&amp;'\"\n</a>"},
        ReadCase{"an unknown entity stays literal", "<a>&nbsp; &#x41; &#; &#300;</a>",
                 "<a>\n&amp;nbsp; &amp;#x41; &amp;#; &amp;#300;\n</a>"},
        ReadCase{"decimal references", "<a x=\"&#65;&#066;\">&#67;</a>", "<a x=\"AB\">\nC\n</a>"},
        ReadCase{"a repeated attribute replaces the earlier value", "<a x=\"1\" X=\"2\"/>", "<a x=\"2\"/>"},
        ReadCase{"a DOCTYPE inside an element is kept as text", "<a><!DOCTYPE q></a>", "<a>\n&lt;!DOCTYPE q&gt;\n</a>"},
        ReadCase{"processing instructions inside are skipped", "<a><?pi x?><% y %>t</a>", "<a>\nt\n</a>"},
        ReadCase{"bytes above 0x7F are kept", "<a n=\"Caf\xC3\xA9\">\xE9</a>", "<a n=\"Caf\xC3\xA9\">\n\xE9\n</a>"},
        ReadCase{"the reference 233 gives the byte 0xE9", "<a>&#233;</a>", "<a>\n\xE9\n</a>"},
        ReadCase{"NUL bytes are dropped", std::string("<a>x\0y</a>", 10), "<a>\nxy\n</a>"},
        ReadCase{"values are trimmed", "<a x=\" \t 1 \n\">\r\n\t t \n</a>", "<a x=\"1\">\nt\n</a>"}));

// Each CRLF becomes LF on reading: both files write back the same, and the two-line text keeps a
// bare "\n".
TEST(XmlRead, CrLfFileReadsLikeLfFile) {
  TempDir dir;
  const std::string lf = "<?xml version=\"1.0\"?>\n<r a=\"1\">\n<c>line\nnext</c>\n</r>";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(dir / "lf.xml", lf);
  WriteFile(dir / "crlf.xml", crlf);
  CMemXMLElement a, b;
  ASSERT_TRUE(a.ParseFile((dir / "lf.xml").string()));
  ASSERT_TRUE(b.ParseFile((dir / "crlf.xml").string()));
  EXPECT_EQ(a.ToText(true), b.ToText(true));
  EXPECT_EQ(b.FindChild("c")->Value(), "line\nnext");
}

TEST(XmlRead, NestingIsBounded) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
  };
  CMemXMLElement root;
  // Exactly kMaxNestingDepth nested elements still parse, the root counting as one level; one more
  // fails with a reason.
  EXPECT_TRUE(root.ParseBuffer(nested(kMaxNestingDepth)));
  std::string reason;
  EXPECT_FALSE(root.ParseBuffer(nested(kMaxNestingDepth + 1), &reason));
  EXPECT_NE(reason.find("nested too deeply"), std::string::npos) << reason;
  // Far deeper than any stack would take if the reader recursed without bound.
  EXPECT_FALSE(root.ParseBuffer(nested(200000)));
}

TEST(XmlRead, OversizedFileIsRefusedWithAReason) {
  TempDir dir;
  {
    std::ofstream big(dir / "big.xml", std::ios::binary);
    big << "<a>";
    // Three bytes of "<a>", kMaxInputBytes of text and four bytes of "</a>" put the file just past
    // the limit whatever its value; the refusal gives its reason in terms of 16 MB.
    big << std::string(kMaxInputBytes, 'x');
    big << "</a>";
  }
  CMemXMLElement root;
  std::string reason;
  EXPECT_FALSE(root.ParseFile((dir / "big.xml").string(), &reason));
  EXPECT_NE(reason.find("16 MB"), std::string::npos) << reason;
  // The reason string is overwritten by the next failure, here the system's text for a missing
  // file.
  EXPECT_FALSE(root.ParseFile((dir / "missing.xml").string(), &reason));
  EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
}

// 200,000 attributes on one element, with names repeated in other letter
// cases: read in linear time (the benchmark xml_attributes_bench gives the
// figure; before, each attribute scanned all earlier ones), a repeated name
// replacing the earlier value in its place.
TEST(XmlRead, ManyAttributesOnOneElement) {
  // Two repeats follow the 200000 names. "A7" replaces a7's value but keeps its spelling and
  // place, and a199999 gets 'last', so the count stays 200000. Look-ups ignore letter case, as
  // "A123456" shows.
  constexpr int kCount = 200'000;
  std::string text = "<Options";
  for (int i = 0; i < kCount; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += " A7=\"seven\" a199999='last'/>";
  CMemXMLElement root;
  ASSERT_TRUE(root.ParseBuffer(text));
  const CMemXMLAttrList& attributes = root.Attributes();
  ASSERT_EQ(attributes.Count(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(attributes.At(0)->Name(), "a0");
  EXPECT_EQ(attributes.At(7)->Name(), "a7") << "the first spelling stays";
  EXPECT_EQ(attributes.GetString("a7", ""), "seven");
  EXPECT_EQ(attributes.GetString("A123456", ""), "123456");
  EXPECT_EQ(attributes.At(kCount - 1)->Value(), "last");
}

TEST(XmlRead, BufferLengthRules) {
  CMemXMLElement root;
  // Length -1 reads up to the terminating NUL, and text after the root is ignored; a length of 0,
  // an empty string and a null pointer all fail.
  EXPECT_TRUE(root.ParseBuffer("<a/>garbage", -1));
  EXPECT_TRUE(root.ParseBuffer("<a/>", 4));
  EXPECT_FALSE(root.ParseBuffer("<a/>", 0));
  EXPECT_FALSE(root.ParseBuffer("", -1));
  EXPECT_FALSE(root.ParseBuffer(nullptr, -1));
}

TEST(XmlWrite, CompactModeKeepsTextOnOneLine) {
  CMemXMLElement root("r");
  root.AddNewChild("name", "value");
  root.AddNewChild("c", "<!-- kept --> & <!-- unclosed");
  root.SetCompact(true);
  // Compact mode writes a child's text inline and breaks the line only between children. A
  // complete comment in the text goes out as written while the unclosed one is escaped; without
  // compact both are escaped.
  EXPECT_EQ(root.ToText(false), "<r><name>value</name>\n<c><!-- kept --> &amp; &lt;!-- unclosed</c></r>");
  root.SetCompact(false);
  EXPECT_EQ(root.ToText(false),
            "<r>\n<name>\nvalue\n</name>\n<c>\n&lt;!-- kept --&gt; &amp; &lt;!-- unclosed\n</c>\n</r>");
}

TEST(XmlWrite, EmptyNamesAreSkippedWithoutSeparators) {
  CMemXMLElement root("r");
  root.Attributes().SetString("a", "1");
  root.Attributes().Append(std::make_unique<CMemXMLAttribute>("", "lost"));
  root.Attributes().SetString("b", "");
  root.AddNewChild("", "lost");
  root.AddNewChild("c", "");
  // The nameless attribute and child are left out along with any blank or line break they would
  // need, while an empty value still writes as b="".
  EXPECT_EQ(root.ToText(false), "<r a=\"1\" b=\"\">\n<c/>\n</r>");
  CMemXMLElement nameless;
  // A root with no name writes only the declaration line.
  EXPECT_EQ(nameless.ToText(true), "<?xml version=\"1.0\"?>\n");
}

TEST(XmlWrite, QuotesInValuesRoundTrip) {
  CMemXMLElement root("r");
  root.Attributes().SetString("v", "say \"hi\" & 'bye' <now>");
  const std::string text = root.ToText(false);
  // Attribute values escape both quote kinds and the angle brackets, so reading the text back
  // restores the original.
  EXPECT_EQ(text, "<r v=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;now&gt;\"/>");
  CMemXMLElement back;
  ASSERT_TRUE(back.ParseBuffer(text));
  EXPECT_EQ(back.Attributes().GetString("v", ""), "say \"hi\" & 'bye' <now>");
}

TEST(XmlWrite, WriteLengthSizesTheBufferExactly) {
  CMemXMLElement root("devices");
  // The fifth argument is raw attribute text that is parsed into attributes, entities and single
  // quotes included; an unquoted value there makes AddNewChild return null, as CreateAndDetach
  // shows.
  root.AddNewChild("device_reference", "", {}, false, "ip_address=\"127.0.0.2\" name='a&amp;b'");
  root.AddNewChild("device_reference", "text");
  const std::string prologue = "<!-- list -->\n";
  // GetWriteLength counts exactly the characters ToText produces, declaration and prologue
  // included.
  const std::size_t length = root.GetWriteLength(true, prologue);
  EXPECT_EQ(length, root.ToText(true, prologue).size());

  std::string buffer(length + 1, '#');
  // With the third argument true, SaveBuffer also writes a terminating NUL, so it refuses exactly
  // length bytes and needs length + 1; with false, length bytes are enough.
  EXPECT_FALSE(root.SaveBuffer(buffer.data(), length, true, true, prologue));
  ASSERT_TRUE(root.SaveBuffer(buffer.data(), length + 1, true, true, prologue));
  EXPECT_EQ(buffer, root.ToText(true, prologue) + '\0');
  EXPECT_TRUE(root.SaveBuffer(buffer.data(), length, false, true, prologue));
}

TEST(XmlWrite, SaveFileReplacesAtomicallyAndReportsFailures) {
  TempDir dir;
  const auto path = (dir / "s.qts").string();
  WriteFile(path, "old contents");
  CMemXMLElement root("SessionSettings");
  ASSERT_TRUE(root.SaveFile(path, true));
  EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\"?>\n<SessionSettings/>");
  // Exactly one entry remains in the folder, the saved file, so the replacement left no temporary
  // file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";

  std::string reason;
  EXPECT_FALSE(root.SaveFile((dir / "no-such-folder" / "s.qts").string(), true, {}, &reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;

  // A long document goes through the staging buffer and past it.
  for (int i = 0; i < 300; ++i) root.AddNewChild("k", std::string(i * 7, 'v'));
  ASSERT_TRUE(root.SaveFile(path, false, "<!-- p -->"));
  EXPECT_EQ(ReadFile(path), root.ToText(false, "<!-- p -->"));
}

class XmlPathTest : public ::testing::Test {
 protected:
  // The root has both an attribute and a child named Name, and three dev children whose model
  // children read A, B, B, the second with a port. It also has an element named other whose model
  // is an attribute.
  void SetUp() override {
    ASSERT_TRUE(
        root.ParseBuffer("<r Name=\"attr\">"
                         "<Name>child</Name>"
                         "<dev id=\"1\"><model>A</model></dev>"
                         "<dev id=\"2\"><model>B</model><port>2001</port></dev>"
                         "<dev id=\"3\"><model>B</model></dev>"
                         "<other model=\"B\"/>"
                         "</r>"));
  }
  CMemXMLElement root;
};

// A plain name finds the attribute first, ignoring case, and FindChild then yields null; an index,
// as in Name[0], makes the look-up take the child.
TEST_F(XmlPathTest, PlainNameFindsTheAttributeFirst) {
  ASSERT_NE(root.FindElement("name"), nullptr);
  EXPECT_EQ(root.FindElement("name")->Value(), "attr");
  EXPECT_FALSE(root.FindElement("name")->IsElement());
  EXPECT_EQ(root.FindChild("name"), nullptr);
  EXPECT_EQ(root.FindChild("Name[0]")->Value(), "child");
}

// An index counts from 0 among the matches, blanks may surround brackets and colons, and a colon
// steps into the found element. name=value keeps elements whose child of that name holds exactly
// that value: dev:model=B finds id 2, and dev[1]:model=B the next match, id 3. An index written
// after the value finds nothing.
TEST_F(XmlPathTest, IndexAndStepsAndMatchClauses) {
  EXPECT_EQ(root.FindChild("dev[1]")->Attributes().GetString("id", ""), "2");
  EXPECT_EQ(root.FindChild("dev[5]"), nullptr);
  EXPECT_EQ(root.FindChild("dev [ 2 ] : model")->Value(), "B");
  EXPECT_EQ(root.FindChild("dev:model=B")->Attributes().GetString("id", ""), "2");
  EXPECT_EQ(root.FindChild("dev[1]:model=B")->Attributes().GetString("id", ""), "3");
  EXPECT_EQ(root.FindChild("dev:model=b"), nullptr) << "values match case-sensitively";
  EXPECT_EQ(root.FindChild("model=B")->Name(), "dev") << "a match clause alone takes any child";
  EXPECT_EQ(root.FindChild("model=B[1]"), nullptr);
  EXPECT_EQ(root.FindChild("dev:model=B:port")->Value(), "2001");
}

TEST_F(XmlPathTest, CreateAndDetach) {
  // With create set, only the missing first level is made: new is added but deeper is not, so null
  // comes back.
  EXPECT_EQ(root.FindElement("new:deeper", true), nullptr) << "only the first level is created";
  ASSERT_NE(root.FindChild("new"), nullptr);
  // The third argument also fills in the earlier items, so asking for list[2] leaves three list
  // children under root.
  ASSERT_NE(root.FindElement("list[2]", true, true), nullptr);
  int lists = 0;
  for (const auto& child : root.Children()) lists += child->Name() == "list" ? 1 : 0;
  EXPECT_EQ(lists, 3);
  EXPECT_EQ(root.FindChild("list[2]")->Parent(), &root);

  // DetachElement resolves a plain name like FindElement, taking the attribute first; once it is
  // gone, "Name" finds the child.
  std::unique_ptr<CMemXMLAttribute> attr = root.DetachElement("Name");
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(attr->Value(), "attr");
  EXPECT_EQ(root.FindElement("Name")->Value(), "child");
  std::unique_ptr<CMemXMLAttribute> dev = root.DetachElement("dev[0]:model");
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(root.FindChild("dev[0]")->GetChildCount(), 0u);

  // A parent path places the new child under dev[2]; a parent that does not exist makes
  // AddNewChild return null.
  EXPECT_NE(root.AddNewChild("port", "23", "dev[2]"), nullptr);
  EXPECT_EQ(root.AddNewChild("port", "23", "missing"), nullptr);
  EXPECT_EQ(root.AddNewChild("x", "", {}, false, "broken=1"), nullptr);
}

TEST(XmlLists, AccessorsReadTheFirstItem) {
  CMemXMLElement e("e");
  ASSERT_TRUE(e.ParseBuffer("<e i=\" 42x\" n=\"-7\" empty=\"\" t=\"true\" y=\"yes\" f=\"false\" one=\"1\" z=\"0\"/>"));
  const CMemXMLAttrList& a = e.Attributes();
  // GetInt skips leading blanks and stops at the first non-digit, so " 42x" gives 42 and "true"
  // gives 0; an empty or missing attribute gives the default.
  EXPECT_EQ(a.GetInt("I", 5), 42);
  EXPECT_EQ(a.GetInt("n", 5), -7);
  EXPECT_EQ(a.GetInt("empty", 5), 5);
  EXPECT_EQ(a.GetInt("missing", 5), 5);
  EXPECT_EQ(a.GetInt("t", 5), 0);
  // GetBool takes true, yes and 1 as true and false and 0 as false; empty and missing give the
  // default.
  EXPECT_TRUE(a.GetBool("t", false));
  EXPECT_TRUE(a.GetBool("y", false));
  EXPECT_TRUE(a.GetBool("one", false));
  EXPECT_FALSE(a.GetBool("f", true));
  EXPECT_FALSE(a.GetBool("z", true));
  EXPECT_TRUE(a.GetBool("empty", true));
  EXPECT_TRUE(a.GetBool("missing", true));
  EXPECT_EQ(a.GetString("missing", "d"), "d");
  EXPECT_EQ(a.GetString("empty", "d"), "");
  EXPECT_EQ(a.GetString("ii", "d"), "d") << "names must have equal length";

  e.Attributes().SetInt("n", 12);
  // SetString trims the value, and SetAttribute writes a double with six decimals, 1.5 as
  // "1.500000".
  e.Attributes().SetString("new", "  v  ");
  EXPECT_EQ(e.Attributes().GetString("n", ""), "12");
  EXPECT_EQ(e.Attributes().GetString("new", ""), "v");
  e.SetAttribute("d", 1.5);
  EXPECT_EQ(e.Attributes().GetString("d", ""), "1.500000");

  e.AddNewChild("k", "child value");
  // The child list offers the same accessors by child name, ignoring case, and SetString there
  // adds a child whose parent is e.
  EXPECT_EQ(e.Children().GetString("K", ""), "child value");
  e.Children().SetString("k2", "v2");
  EXPECT_EQ(e.FindChild("k2")->Value(), "v2");
  EXPECT_EQ(e.FindChild("k2")->Parent(), &e);
}

TEST(XmlLists, TreeWideAttributeUpdate) {
  CMemXMLElement root;
  ASSERT_TRUE(root.ParseBuffer("<r><a s=\"0\"><b/></a><c/></r>"));
  // With false, only elements that already have s change; with true, every element gets s, the
  // root included.
  root.SetAttributeTreeWide("s", "1", false);
  EXPECT_EQ(root.ToText(false), "<r>\n<a s=\"1\">\n<b/>\n</a>\n<c/>\n</r>");
  root.SetAttributeTreeWide("s", "2", true);
  EXPECT_EQ(root.ToText(false), "<r s=\"2\">\n<a s=\"2\">\n<b s=\"2\"/>\n</a>\n<c s=\"2\"/>\n</r>");
}

}  // namespace
}  // namespace lintrova::xml
