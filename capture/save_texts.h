// The texts that "Save" writes, prepared from the record: the plain text of
// a record list ("\r\nCMD >> " or "\r\nRES >> ", the time stamp, the data)
// and the HTML fragment of a record list (font tags in the entry's colour,
// the rendered data), with the hexadecimal variants that the 4 Views layout
// and the hexadecimal display mode use.
//
// A prepared text is produced record by record (PreparedText), so that a
// large record is written as it is prepared and never held twice in memory.
//
// HTML fragments escape every byte that comes from the device or the clock:
// "<", ">", "&" and '"' become entities, control bytes (other than tab, CR
// and LF) become their visible control pictures (NUL shows as U+2400),
// bytes 0x80 to 0x9F their hexadecimal groups ("[80]") and bytes from 0xA0
// numeric references to the Latin-1 character, so
// the page is inert and well formed whatever the device sent, in any
// character set the viewer assumes. Only the page's own markup is written
// as markup.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/record_source.h"
#include "settings/settings.h"
#include "traffic/traffic_record.h"

namespace lintrova {

class CLintrovaUtil;

// Appends `text` to `out` escaped for HTML text and attribute values.
void AppendHtmlEscaped(std::string& out, std::string_view text);
std::string HtmlEscaped(std::string_view text);
// The same for traffic text, with every line break (CR LF, LF or CR alone)
// written as "<BR>\n", so a browser breaks the lines where the panes do.
void AppendHtmlLines(std::string& out, std::string_view text);
// Plain saved text: the bytes unchanged, except NUL, which a text file
// cannot show: it is written as "%00", the program's own notation.
void AppendVisibleNul(std::string& out, std::string_view data);

// A command entry holding a script marker ("BEGIN ", "END OF", "TERMINATE",
// in any case) is saved as text even in hexadecimal form, and in green in
// HTML.
bool HasScriptMarker(std::string_view data);

// "RRGGBB" of a stored colour (0x00BBGGRR).
std::string HtmlColour(int colour);

enum class PreparedForm {
  Plain,    // plain text; hexadecimal groups when the display mode is hexadecimal
  Html,     // HTML fragment as the display mode shows the data
  HtmlHex,  // HTML fragment in hexadecimal (the 4 Views layout's lower row)
};

// One prepared text of one record list, produced record by record. Keeps
// its own rendering state (break counters), so two prepared texts of the
// same list never disturb each other. The records are shared, not copied.
class PreparedText {
 public:
  PreparedText(std::vector<RecordPtr> records, PreparedForm form, const Settings& settings);
  // Records read from a cursor (the session journal), one at a time.
  PreparedText(std::unique_ptr<RecordCursor> records, PreparedForm form, const Settings& settings);
  ~PreparedText();
  PreparedText(PreparedText&&) noexcept;

  // No record at all (before the first AppendNext).
  bool Empty() { return !started_ && !Peek(); }
  bool Done() { return !Peek(); }
  // Appends the next record's text to `out`; false when there is none.
  bool AppendNext(std::string& out);
  // The whole text from the current position (tests, small records).
  std::string Rest();

 private:
  void AppendPlain(std::string& out, const TrafficRecord& record);
  void AppendHtml(std::string& out, const TrafficRecord& record);

  bool Peek();

  std::unique_ptr<RecordCursor> records_;
  RecordPtr next_;
  bool ended_ = false;
  bool started_ = false;
  PreparedForm form_;
  std::unique_ptr<Settings> settings_;  // CLintrovaUtil keeps a reference: a stable address
  std::unique_ptr<CLintrovaUtil> util_;
  bool hexMode_ = false;
  std::string fontFace_;
};

// True when the two prepared texts are identical, compared as they are
// produced (bounded memory). Consumes both.
bool SamePreparedTexts(PreparedText a, PreparedText b);

}  // namespace lintrova
