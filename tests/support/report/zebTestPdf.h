#pragma once
// The PDF oracles of the report tests: poppler's pdfinfo, pdftotext, pdffonts and
// pdfimages, and pdftoppm + zbarimg to read barcodes back. A tool that is missing or fails
// raises (the test fails; it is never skipped).
#include <string>
#include <vector>

namespace zeb::test {

struct TPdfInfo {
    int Pages = 0;
    double Width = 0, Height = 0;  // points, of the first page
};
TPdfInfo PdfInfo(const std::string& pdf);
// Text of the pages first..last (0: all), in reading order.
std::string PdfText(const std::string& pdf, int first = 0, int last = 0);
// The text in the order it was drawn, every run of blanks and line ends as one space (a
// rotated text comes out whole).
std::string PdfDrawnText(const std::string& pdf);

struct TPdfFont {
    std::string Name, Type;
    bool Embedded = false;
};
std::vector<TPdfFont> PdfFonts(const std::string& pdf);
// Images drawn on each page, by page number (index 0 unused).
std::vector<int> PdfImagesPerPage(const std::string& pdf);
// Barcodes that zbarimg reads on one page rendered at dpi, one per line.
std::string PdfBarcodes(const std::string& pdf, int page, int dpi = 300);

// Runs a tool; raises std::runtime_error when it cannot start or fails.
std::string RunTool(const std::vector<std::string>& argv);

}  // namespace zeb::test
