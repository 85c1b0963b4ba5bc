#!/usr/bin/env python3
"""Reads a saved HTML page with Python's own HTML parser, independently of
the program, and prints what a browser would make of it:

  tags: the tag names met, sorted, one line
  cells: one line per table cell that holds traffic, its text content with
         control pictures and references decoded, as JSON strings; as in a
         browser, a line break is a <BR> (shown as \n), and a raw CR or LF
         in the source is no line break at all

Headings (<B>), the title and the file name line are not traffic and are
left out. Exits 1 (the reasons on standard error) when the page does not
end with its closing tags, has no doctype or no character set, or when its
tags are not balanced (a stray end tag, a tag left open)."""
import html.parser
import json
import sys


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = set()
        self.cells = []
        self.bold = 0
        self.cell = None
        self.in_title = False
        self.in_paragraph = False
        self.open = []
        self.errors = []
        self.doctype = False
        self.charset = False

    def handle_decl(self, decl):
        self.doctype = self.doctype or decl.lower() == "doctype html"

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == "meta":
            self.charset = self.charset or any(name == "charset" for name, _ in attrs)
        if tag not in ("br", "meta"):
            self.open.append(tag)
        if tag == "br" and self.cell is not None and not self.bold:
            self.cell += "\n"
        if tag == "b":
            self.bold += 1
        elif tag == "td":
            self.cell = ""
        elif tag == "title":
            self.in_title = True
        elif tag == "p":
            self.in_paragraph = True

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()
        else:
            self.errors.append("stray </%s> (open: %s)" % (tag, " ".join(self.open)))
        if tag == "b":
            self.bold -= 1
        elif tag == "td" and self.cell is not None:
            self.cells.append(self.cell)
            self.cell = None
        elif tag == "title":
            self.in_title = False
        elif tag == "p":
            self.in_paragraph = False

    def handle_data(self, data):
        if self.bold or self.in_title or self.in_paragraph or self.cell is None:
            return
        self.cell += data.replace("\r", "").replace("\n", "")


def main():
    raw = open(sys.argv[1], "rb").read()
    text = raw.decode("latin-1")
    page = Page()
    page.feed(text)
    page.close()
    print("tags: " + " ".join(sorted(page.tags)))
    for cell in page.cells:
        if cell.strip():
            print("cell: " + json.dumps(cell.strip("\n")))
    if page.open:
        page.errors.append("left open: " + " ".join(page.open))
    if not page.doctype:
        page.errors.append("no <!DOCTYPE html>")
    if not page.charset:
        page.errors.append("no character set")
    if not text.endswith("</TABLE>\n</BODY>\n</HTML>"):
        page.errors.append("does not end with its closing tags")
    for error in page.errors[:20]:
        print(error, file=sys.stderr)
    return 1 if page.errors else 0


if __name__ == "__main__":
    sys.exit(main())
