#!/usr/bin/env python3
"""Reads a saved HTML page with Python's own HTML parser, independently of
the program, and prints what a browser would make of it:

  tags: the tag names met, sorted, one line
  cells: one line per table cell that holds traffic, its text content with
         control pictures and references decoded, as JSON strings

Headings (<B>), the title and the file name line are not traffic and are
left out. Exits 1 when the page does not end with its closing tags."""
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

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag == "b":
            self.bold += 1
        elif tag == "td":
            self.cell = ""
        elif tag == "title":
            self.in_title = True
        elif tag == "p":
            self.in_paragraph = True

    def handle_endtag(self, tag):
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
        self.cell += data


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
    return 0 if text.endswith("</TABLE>\n</BODY>\n</HTML>") else 1


if __name__ == "__main__":
    sys.exit(main())
