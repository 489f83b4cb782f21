/*
 * Runs command-line PDF tools on a finished file and turns their printed text into values a test
 * can compare. RunTool is the common path: it starts the program, hands back its output and raises
 * on a non-zero exit code. The readers then cut that output into lines and words and pick columns
 * by position, so they depend on the tools' table layout. Barcode reading goes through a page
 * image in a temporary folder and calls zbarimg directly, because one of its failure codes is a
 * normal result.
 */
#include "zebTestPdf.h"

#include <sstream>
#include <stdexcept>

#include "platform/runtime/zebStrUtils.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Splits at runs of white space, so column padding never yields empty words and an empty line
// gives an empty list.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

std::string RunTool(const std::vector<std::string>& argv) {
    std::string out;
    const int rc = RunProcess(argv, &out);
    if (rc != 0)
        throw std::runtime_error(argv.at(0) + (rc < 0 ? " could not be started (is it installed?)"
                                                      : " failed (" + std::to_string(rc) + "): " + out));
    return out;
}

TPdfInfo PdfInfo(const std::string& pdf) {
    TPdfInfo info;
    for (const std::string& line : Lines(RunTool({"pdfinfo", pdf}))) {
        const std::vector<std::string> w = Words(line);
        if (w.size() >= 2 && w[0] == "Pages:") info.Pages = std::stoi(w[1]);
        // The line reads like "Page size: 595.28 x 841.89 pts (A4)": word 2 is the width, word 3
        // the "x" and word 4 the height.
        if (w.size() >= 5 && w[0] == "Page" && w[1] == "size:") {
            info.Width = std::stod(w[2]);
            info.Height = std::stod(w[4]);
        }
    }
    return info;
}

std::string PdfText(const std::string& pdf, int first, int last) {
    std::vector<std::string> argv{"pdftotext", "-enc", "UTF-8"};
    // A zero leaves the option out, so pdftotext falls back to its own first or last page.
    if (first > 0) argv.insert(argv.end(), {"-f", std::to_string(first)});
    if (last > 0) argv.insert(argv.end(), {"-l", std::to_string(last)});
    argv.insert(argv.end(), {pdf, "-"});
    return RunTool(argv);
}

std::string PdfDrawnText(const std::string& pdf) {
    std::string out;
    for (const std::string& w : Words(RunTool({"pdftotext", "-raw", "-enc", "UTF-8", pdf, "-"})))
        out += (out.empty() ? "" : " ") + w;
    return out;
}

std::vector<TPdfFont> PdfFonts(const std::string& pdf) {
    std::vector<TPdfFont> fonts;
    const std::vector<std::string> lines = Lines(RunTool({"pdffonts", pdf}));
    for (size_t i = 2; i < lines.size(); ++i) {  // after the heading and its rule
        const std::vector<std::string> w = Words(lines[i]);
        // A shorter row has no full set of columns, and the index size - 5 below could wrap
        // around.
        if (w.size() < 7) continue;
        TPdfFont font;
        font.Name = w[0];
        // The type may hold blanks, so columns are counted from the end: encoding, emb, sub, uni
        // and the two numbers of the object ID are the last six. "CID TrueType Identity-H yes yes
        // yes 12 0" after the name makes nine words: words 1 and 2 are the type, word 4 is emb.
        for (size_t k = 1; k + 6 < w.size(); ++k) font.Type += (k > 1 ? " " : "") + w[k];
        font.Embedded = w[w.size() - 5] == "yes";
        fonts.push_back(font);
    }
    return fonts;
}

std::vector<int> PdfImagesPerPage(const std::string& pdf) {
    // One element more than the pages, so the page number itself is the index.
    std::vector<int> perPage(static_cast<size_t>(PdfInfo(pdf).Pages) + 1, 0);
    const std::vector<std::string> lines = Lines(RunTool({"pdfimages", "-list", pdf}));
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> w = Words(lines[i]);
        if (w.size() < 3 || w[2] != "image") continue;  // soft masks are listed as "smask"
        const size_t page = std::stoul(w[0]);
        if (page < perPage.size()) ++perPage[page];
    }
    return perPage;
}

std::string PdfBarcodes(const std::string& pdf, int page, int dpi) {
    TTempDir dir("zebpdf");
    // With -singlefile pdftoppm adds no page number to the prefix, so the image is exactly
    // page.png.
    const std::string prefix = dir / "page";
    RunTool({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
             std::to_string(page), "-gray", "-png", "-singlefile", pdf, prefix});
    std::string out;
    const int rc = RunProcess({"zbarimg", "--raw", "-q", prefix + ".png"}, &out);
    if (rc == 4) return "";  // no symbol found
    if (rc != 0) throw std::runtime_error("zbarimg failed (" + std::to_string(rc) + "): " + out);
    // Its output holds its diagnostics too (a missing system bus): keep the symbols' lines.
    std::string symbols;
    for (const std::string& line : Lines(out))
        if (!line.empty() && line.rfind("Connection ", 0) != 0) symbols += (symbols.empty() ? "" : "\n") + line;
    return symbols;
}

}  // namespace zeb::test
