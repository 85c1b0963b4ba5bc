/*
 * Writes a save as a stream of chunks: the plain text of one list, or an HTML page whose table
 * body follows the request's content and, for both sides, the settings' split type. Records come
 * from the SaveRecord's lists or from its RecordSource through PreparedText, which turns one
 * record at a time into text. ChunkWriter gathers pieces until a chunk is full, passes it to the
 * sink and reports progress; a refusal stops each chain of && at once.
 */
#include "capture/save_page.h"

#include <optional>

#include "capture/save_texts.h"
#include "traffic/render.h"

namespace lintrova {
namespace {

// The split types as the settings store them; any other value is laid out as vertical.
constexpr int kVertical = 0, kHorizontal = 1, kNoSplit = 2, kFourViews = 3;

// Gathers pieces into chunks for the sink and counts prepared records.
class ChunkWriter {
 public:
  ChunkWriter(const PieceSink& sink, const SaveProgress& progress, size_t chunkSize, size_t totalRecords)
      : sink_(sink), progress_(progress), chunkSize_(chunkSize), total_(totalRecords) {
    // Reserves a little beyond the chunk size, since a chunk is sent only once a piece has pushed
    // it to the limit or past it.
    buffer_.reserve(chunkSize + 8192);
  }

  bool Put(std::string_view piece) {
    buffer_ += piece;
    // A piece is added whole before the size check, so a chunk can exceed chunkSize by one piece;
    // with 1 MiB chunks, a 2 MiB piece goes out in a chunk of at least 2 MiB.
    return buffer_.size() < chunkSize_ || Flush();
  }

  // Writes a prepared text record by record; `whenEmpty` when it is empty
  // (an empty HTML fragment is "<BR>\n").
  bool PutText(PreparedText text, std::string_view whenEmpty = "<BR>\n") {
    // An empty text writes the placeholder alone and counts no record.
    if (text.Empty()) return Put(whenEmpty);
    while (text.AppendNext(buffer_)) {
      // done_ keeps counting across every PutText of one save, which is why the total counts a
      // list once for each time it is written.
      ++done_;
      if (buffer_.size() >= chunkSize_ && !Flush()) return false;
    }
    return true;
  }

  bool Flush() {
    // Progress is reported on every flush, even an empty one, so the final Flush always reports
    // the last count.
    if (progress_) progress_(done_, total_);
    if (buffer_.empty()) return true;
    const bool ok = sink_(buffer_);
    buffer_.clear();
    return ok;
  }

 private:
  const PieceSink& sink_;
  const SaveProgress& progress_;
  size_t chunkSize_;
  size_t total_;
  size_t done_ = 0;
  std::string buffer_;
};

// Both maps to nullopt, which asks a source for both sides in their order.
std::optional<Side> SideOf(SaveContent content) {
  if (content == SaveContent::Commands) return Side::Command;
  if (content == SaveContent::Responses) return Side::Response;
  return std::nullopt;
}

const std::vector<RecordPtr>& ListOf(const SaveRecord& record, SaveContent content) {
  return content == SaveContent::Commands    ? record.commands
         : content == SaveContent::Responses ? record.responses
                                             : record.all;
}

size_t CountOf(const SaveRecord& record, SaveContent content) {
  // When a source is set it is used in place of the lists.
  return record.source ? record.source->Count(SideOf(content)) : ListOf(record, content).size();
}

PreparedText TextOf(const SaveRecord& record, SaveContent content, PreparedForm form, const Settings& settings) {
  if (record.source) return PreparedText(record.source->Open(SideOf(content)), form, settings);
  return PreparedText(ListOf(record, content), form, settings);
}

struct PageParts {
  const SaveRequest& request;
  const SaveRecord& record;
  bool hex;
  PreparedText Text(SaveContent content, PreparedForm form) const {
    return TextOf(record, content, form, request.settings);
  }
  PreparedText Commands(PreparedForm form = PreparedForm::Html) const { return Text(SaveContent::Commands, form); }
  PreparedText Responses(PreparedForm form = PreparedForm::Html) const { return Text(SaveContent::Responses, form); }
  std::string_view CommandsHeading() const { return hex ? "<B>Commands in Hex:</B>\n" : "<B>Commands:</B>\n"; }
  std::string_view ResponsesHeading() const { return hex ? "<B>Responses in Hex:</B>\n" : "<B>Responses:</B>\n"; }
};

bool WriteOneList(ChunkWriter& out, const PageParts& parts, bool commands) {
  return out.Put("<TR><TD>\n") && out.Put(commands ? parts.CommandsHeading() : parts.ResponsesHeading()) &&
         out.Put("</TD></TR>\n<TR><TD>\n") && out.PutText(commands ? parts.Commands() : parts.Responses()) &&
         out.Put("</TD></TR>\n");
}

// Headings side by side in a 40/60 row, then the command and response texts side by side in the
// row below.
bool WriteVertical(ChunkWriter& out, const PageParts& p) {
  return out.Put("<TR><TD WIDTH=\"40%\">") &&
         out.Put(p.hex ? "<B>Commands in Hex:</B>\n</TD>\n<TD WIDTH=\"60%\">"
                       : "<B>Commands:</B>\n</TD>\n<TD WIDTH=\"60%\">") &&
         out.Put(p.hex ? "<B>Responses in Hex:</B>\n</TD></TR>\n<TR><TD>"
                       : "<B>Responses:</B>\n</TD></TR>\n<TR><TD>") &&
         out.PutText(p.Commands()) && out.Put("</TD>\n<TD>") && out.PutText(p.Responses()) && out.Put("</TD></TR>\n");
}

// One column: the commands heading and text, then the responses heading and text.
bool WriteHorizontal(ChunkWriter& out, const PageParts& p) {
  return out.Put("<TR><TD>\n") && out.Put(p.CommandsHeading()) && out.Put("</TD></TR>\n<TR><TD>\n") &&
         out.PutText(p.Commands()) && out.Put("</TD></TR>\n<TR><TD>\n") && out.Put(p.ResponsesHeading()) &&
         out.Put("</TD></TR>\n<TR><TD>\n") && out.PutText(p.Responses()) && out.Put("</TD></TR>\n");
}

// The headings here don't follow the hex view, and the second row asks for HtmlHex, so each side
// is prepared twice.
bool WriteFourViews(ChunkWriter& out, const PageParts& p) {
  return out.Put("<TR><TD WIDTH=\"40%\">") && out.Put("<B>Commands:</B>\n</TD>\n") &&
         out.Put("<TD WIDTH=\"60%\"><B>Responses:</B>\n</TD></TR>\n<TR><TD>") && out.PutText(p.Commands()) &&
         out.Put("</TD>\n<TD>") && out.PutText(p.Responses()) && out.Put("</TD></TR>\n") &&
         out.Put("<TR><TD WIDTH=\"40%\"><B>Commands in Hex:</B>\n</TD>\n") &&
         out.Put("<TD WIDTH=\"60%\"><B>Responses in Hex:</B>\n</TD></TR>\n<TR><TD>") &&
         out.PutText(p.Commands(PreparedForm::HtmlHex)) && out.Put("</TD>\n<TD>") &&
         out.PutText(p.Responses(PreparedForm::HtmlHex)) && out.Put("</TD></TR>\n");
}

// The all-records list is written in its own order under one heading.
bool WriteNoSplit(ChunkWriter& out, const PageParts& p) {
  return out.Put(p.hex ? "<TR><TD><B>Commands and Responses in Hex:</B></TD></TR>\n"
                       : "<TR><TD><B>Commands and Responses:</B></TD></TR>\n") &&
         out.Put("<TR><TD>\n") && out.PutText(p.Text(SaveContent::Both, PreparedForm::Html)) && out.Put("</TD></TR>\n");
}

bool WriteBody(ChunkWriter& out, const PageParts& parts) {
  // A single list is laid out the same whatever the split type; only Both looks at the split.
  switch (parts.request.content) {
    case SaveContent::Commands: return WriteOneList(out, parts, true);
    case SaveContent::Responses: return WriteOneList(out, parts, false);
    case SaveContent::Both: break;
  }
  switch (parts.request.settings.splitType) {
    case kHorizontal: return WriteHorizontal(out, parts);
    case kNoSplit: return WriteNoSplit(out, parts);
    case kFourViews: return WriteFourViews(out, parts);
    case kVertical:
    default: return WriteVertical(out, parts);
  }
}

// The total must match what PutText will count: 10 commands and 15 responses give 25 for vertical
// or horizontal, 50 for four views, and the size of the all-records list for no split. Plain text
// and single lists count the one list written.
size_t RecordsToPrepare(const SaveRequest& request, const SaveRecord& record) {
  if (!request.html || request.content != SaveContent::Both) return CountOf(record, request.content);
  const size_t sides = CountOf(record, SaveContent::Commands) + CountOf(record, SaveContent::Responses);
  switch (request.settings.splitType) {
    case kNoSplit: return CountOf(record, SaveContent::Both);
    case kFourViews: return 2 * sides;
    default: return sides;
  }
}

}  // namespace

// Sums the data of the all-records list only; the side lists and any source are not read.
size_t SaveRecord::ByteCount() const {
  size_t bytes = 0;
  for (const RecordPtr& r : all) bytes += r->data.size();
  return bytes;
}

bool WriteSave(const SaveRequest& request, const SaveRecord& record, const PieceSink& sink,
               const SaveProgress& progress, size_t chunkSize) {
  ChunkWriter out(sink, progress, chunkSize, RecordsToPrepare(request, record));
  // The source's left-out line, when there is one, opens the plain text or stands under the file
  // name in the page.
  const std::string leftOut = record.source ? record.source->LeftOut() : std::string();
  // Plain text: the left-out line and CRLF, then the records; an empty list writes nothing rather
  // than <BR>.
  if (!request.html)
    return (leftOut.empty() || out.Put(leftOut + "\r\n")) &&
           out.PutText(TextOf(record, request.content, PreparedForm::Plain, request.settings), "") && out.Flush();
  // The settings' hex view decides which headings the body uses.
  const PageParts parts{request, record, CLintrovaUtil::IsHexView(request.settings)};
  // The page is plain ASCII (every other byte is a reference), so UTF-8
  // is its true character set.
  const bool ok =
      out.Put("<!DOCTYPE html>\n<HTML>\n<HEAD>\n<META charset=\"UTF-8\">\n<TITLE>") && out.Put("Quoril Lintrova") &&
      out.Put("</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n<P><FONT COLOR=\"#000000\"><B>\nFilename: ") &&
      out.Put(HtmlEscaped(request.pathShown)) && out.Put("</B></FONT></P>\n") &&
      (leftOut.empty() || out.Put("<P><FONT COLOR=\"#000000\">" + HtmlEscaped(leftOut) + "</FONT></P>\n")) &&
      out.Put("<TABLE WIDTH=\"100%\" BORDER=\"1\">\n") && WriteBody(out, parts) &&
      out.Put("</TABLE>\n</BODY>\n</HTML>");
  // The final Flush sends the last partial chunk; without it the end of the page would never reach
  // the sink.
  return ok && out.Flush();
}

std::string SaveText(const SaveRequest& request, const SaveRecord& record) {
  std::string text;
  // The sink never refuses, so the whole text is gathered and WriteSave's result isn't needed.
  WriteSave(request, record, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

}  // namespace lintrova
