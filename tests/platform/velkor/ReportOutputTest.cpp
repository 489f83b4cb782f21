// The report engine's other outputs through the binding objects: HTML export read back with
// xmllint, w3m, rsvg-convert and zbarimg; printing through a recording sink and through a
// private CUPS server; the host's preview; the designer that does not exist here.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>
#include <sstream>

#include "binding/NFeVelkor_TLB.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorReportEngine.h"
#include "platform/velkor/VelkorReportPrint.h"
#include "tests/support/report/zebTestCups.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/report/zebTestReport.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

using velkor::TByteWriter;
using velkor::TPrintJob;
using velkor::TReportProducer;

class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestReportLayouts(); }
    // The preview hook is process-wide and one test installs a lambda that captures its local
    // vector by reference. Resetting it here, which also runs after a failed ASSERT, keeps a later
    // preview from calling into a test that has ended.
    void TearDown() override { velkor::SetReportPreviewHook({}); }

    // Fills the settings of one object with the three-page packet, which is why the tests below
    // expect three pages. Output goes under the test's own folder; only the HTML test names a
    // target file, the others leave it empty.
    void Prepare(TzebVelkor& gov, const std::string& target = "") {
        FillTestPrintSettings(*gov.PrintSettings(), dir.Path(), TestReportPacket(ThreePageNotes()), target);
    }
    TTempDir dir{"zebreportout"};
};

TEST_F(ReportOutput, FormatTwoExportsHtmlThatABrowserShows) {
    TzebVelkor gov;
    int loaded = 0;
    // Counts how often the load event fires, so that an export which loads the data twice, or
    // skips the event, shows up.
    gov.OnAfterLoadDataReport = [&](TzebVelkor*) { ++loaded; };
    const std::string html = dir / "relatorio.html";
    Prepare(gov, html);
    gov.PrintSettings()->SetReportFormat(2);
    gov.ExportReport();
    EXPECT_EQ(loaded, 1);
    const std::string text = ReadFile(html);
    // A backward search starting at position 0 can match only there, so a result of 0 means that
    // the text starts with the pattern.
    EXPECT_EQ(text.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
    // The product text holds angle brackets, an ampersand and quotes. Escaped twice, "&lt;" would
    // read "&amp;lt;" and this search would miss it.
    EXPECT_NE(text.find("Parafuso &lt;M8&gt; &amp; porca &quot;inox&quot;"), std::string::npos) << "escaped once";
    EXPECT_NE(text.find("src=\"data:image/png;base64,"), std::string::npos) << "the logo";
    EXPECT_NE(text.find("font-family:'Liberation Serif',serif"), std::string::npos);

    // xmllint's HTML parser knows no SVG elements; anything else it reports is a fault.
    std::string lint;
    EXPECT_EQ(RunProcess({"xmllint", "--html", "--noout", html}, &lint), 0);
    std::istringstream lines(lint);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("error") == std::string::npos) continue;
        const bool svg = line.find("Tag svg invalid") != std::string::npos ||
                         line.find("Tag rect invalid") != std::string::npos ||
                         line.find("Tag line invalid") != std::string::npos;
        EXPECT_TRUE(svg) << line;
    }
    // Parser messages can stand ahead of the number, so only the last line counts. Trim goes
    // first, since a trailing line feed would leave an empty last line. With no line feed at all,
    // npos + 1 wraps to 0 and the whole text is kept.
    const std::string count = Trim(RunTool({"xmllint", "--html", "--xpath", "count(//div[@class='page'])", html}));
    EXPECT_EQ(count.substr(count.find_last_of('\n') + 1), "3") << "one element per page";

    // Searches the text as a reader sees it, without tags or entities. The charset is given for
    // both input and output, as the expected strings hold accents.
    const std::string shown = RunTool({"w3m", "-dump", "-T", "text/html", "-I", "UTF-8", "-O", "UTF-8", html});
    for (const std::string expected : {"NOTA FISCAL Eletrônica", "CONTINUAÇÃO", "Nota 7 - Indústria Ótica São João",
                                       "3524 0112 3456 7800 0195 5500 1000 0001 2310 0000 1238", kTestProduct})
        EXPECT_NE(shown.find(expected), std::string::npos) << expected;

    // The page's barcode, drawn by an SVG renderer, reads back as the key.
    const size_t begin = text.find("<svg class=\"box barcode\"");
    ASSERT_NE(begin, std::string::npos);
    // The 6 is the length of "</svg>", so the cut includes the closing tag.
    std::string symbol = text.substr(begin, text.find("</svg>", begin) + 6 - begin);
    const size_t style = symbol.find(" style=\"");
    // The style attribute belongs to the element's place in the page; alone in a file the drawing
    // needs a size of its own. The 8 is the length of the text searched for, so the next quote
    // found is the closing one and the whole attribute is swapped for a fixed size, large enough
    // for the bars to be read.
    symbol.replace(style, symbol.find('"', style + 8) + 1 - style, " width=\"1200\" height=\"200\"");
    WriteFile(dir / "barcode.svg", symbol);
    // An SVG has no background by itself; the white one gives the barcode reader its contrast.
    RunTool({"rsvg-convert", "-b", "white", "-o", dir / "barcode.png", dir / "barcode.svg"});
    std::string read;
    ASSERT_EQ(RunProcess({"zbarimg", "--raw", "-q", dir / "barcode.png"}, &read), 0) << read;
    EXPECT_NE(read.find(kTestKey), std::string::npos) << read;
}

TEST_F(ReportOutput, PrintingHandsThePdfAndTheJobsOptionsToTheSink) {
    // The test and the engine share this sink, so the test can look at each job after PrintReport
    // returns.
    auto sink = std::make_shared<TRecordingSink>();
    velkor::TScopedReportEngine scope(std::make_shared<velkor::TBuiltInReportEngine>(sink));
    struct TCase {
        int copies, duplex;
        std::string printer, sides;
    };
    // Together the rows run through the duplex values 0, 1 and 2 and their three names for the
    // sides. The first row also shows that an empty printer name reaches the sink as it is, not
    // replaced by some default.
    const std::vector<TCase> cases = {
        {1, 0, "", "one-sided"},
        {3, 1, "Laser do Estoque", "two-sided-long-edge"},
        {1, 2, "Laser do Estoque", "two-sided-short-edge"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.printer + " " + std::to_string(c.copies) + " " + std::to_string(c.duplex));
        TzebVelkor gov;
        int loaded = 0;
        gov.OnAfterLoadDataReport = [&](TzebVelkor*) { ++loaded; };
        Prepare(gov);
        gov.PrintSettings()->SetCopies(c.copies);
        gov.PrintSettings()->SetReportDuplex(c.duplex);
        gov.PrintSettings()->SetPrinterName(c.printer);
        // The sink lives through all the cases; without clearing it, the count of one below would
        // fail from the second case on.
        sink->Jobs.clear();
        gov.PrintReport();
        EXPECT_EQ(loaded, 1);
        ASSERT_EQ(sink->Jobs.size(), 1u);
        // These names refer into the sink's list and are valid only until it is cleared again.
        const auto& [job, bytes] = sink->Jobs[0];
        EXPECT_EQ(job.Printer, c.printer);
        EXPECT_EQ(job.Copies, c.copies);
        EXPECT_EQ(job.Sides, c.sides);
        EXPECT_EQ(job.Format, "application/pdf");
        EXPECT_EQ(job.Title, std::string("Teste ") + kTestKey);
        EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    }
    TzebVelkor gov;
    Prepare(gov);
    sink->Jobs.clear();
    // Zero copies must be refused before anything is handed to the sink, hence the check that no
    // job arrived.
    gov.PrintSettings()->SetCopies(0);
    EXPECT_EQ(ServerErrorOf([&] { gov.PrintReport(); }), "Quantidade de cópias inválida: 0");
    EXPECT_TRUE(sink->Jobs.empty());
}

TEST_F(ReportOutput, PrintingReachesARealCupsServer) {
    // Declared first, so it is destroyed last and the server outlives the engine and sink that
    // talk to it.
    TTestCupsd cupsd;
    // The recording sink passes each job on to the CUPS sink and keeps the bytes, which the last
    // check compares with the spooled file.
    auto sink = std::make_shared<TRecordingSink>(std::make_shared<velkor::TCupsPrintSink>());
    velkor::TScopedReportEngine scope(std::make_shared<velkor::TBuiltInReportEngine>(sink));
    TzebVelkor gov;
    Prepare(gov);
    // The server has no queue yet and the settings name no printer, so the lookup of a default has
    // nothing to find.
    EXPECT_EQ(ServerErrorOf([&] { gov.PrintReport(); }), "Nenhuma impressora padrão definida.");
    gov.PrintSettings()->SetPrinterName("nao-existe");
    EXPECT_EQ(ServerErrorOf([&] { gov.PrintReport(); }), "Impressora não encontrada: nao-existe");

    cupsd.AddQueue("zebfila");
    gov.PrintSettings()->SetPrinterName("zebfila");
    gov.PrintSettings()->SetCopies(2);
    gov.PrintSettings()->SetReportDuplex(1);
    // Drops whatever the two refused attempts may have recorded, so that Jobs[0] is the job
    // printed next.
    sink->Jobs.clear();
    gov.PrintReport();
    ASSERT_EQ(sink->Jobs.size(), 1u);
    // The server is new and the refused attempts queued nothing, so the first accepted job has
    // number 1.
    const TCupsJob job = cupsd.Job(1);
    EXPECT_EQ(job.Copies, 2);
    EXPECT_EQ(job.Sides, "two-sided-long-edge");
    EXPECT_EQ(job.Name, std::string("Teste ") + kTestKey);
    EXPECT_EQ(job.Format, "application/pdf");
    // Compared inside EXPECT_TRUE, so a mismatch does not dump two binary PDFs into the test log.
    EXPECT_TRUE(job.Document == sink->Jobs[0].second) << "the spooled file is the rendered PDF";
}

TEST_F(ReportOutput, PreviewGoesToTheHostsViewerOrFolder) {
    TzebVelkor gov;
    Prepare(gov);
    EXPECT_EQ(ServerErrorOf([&] { gov.PreviewReport(); }),
              "Visualização de relatório não suportada nesta plataforma: o programa não definiu um visualizador "
              "nem uma pasta de visualização.");

    std::vector<std::pair<std::string, std::string>> shown;
    // Viewer and folder are both set here and the viewer wins: the file it receives lies in the
    // private temporary folder, as checked below, not in the folder named beside it.
    velkor::SetReportPreviewHook({[&](const std::string& pdf, const std::string& job) { shown.push_back({pdf, job}); },
                                  dir / "nao-usada"});
    gov.PreviewReport();
    ASSERT_EQ(shown.size(), 1u);
    const std::string pdf = shown[0].first;
    EXPECT_EQ(shown[0].second, std::string("Teste ") + kTestKey);
    EXPECT_EQ(ExtractFilePath(pdf), PrivateTempDir());
    struct stat st;
    ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too. A report holds customer data, so the
    // file must be open to its owner alone, and the folder around it as well.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(PrivateTempDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(PdfInfo(pdf).Pages, 3);
    // The file still exists after the viewer returned and lies outside the test's own folder, so
    // the fixture would not remove it.
    DeleteFile(pdf);

    const std::string folder = dir / "previas";
    ForceDirectories(folder);
    // Without a viewer, each preview is left in the folder. Two previews of the same report share
    // a job title, so a file name built from the title alone would overwrite the first.
    velkor::SetReportPreviewHook({nullptr, folder});
    gov.PreviewReport();
    gov.PreviewReport();
    const std::vector<std::string> files = ListDirectory(folder, "*.pdf");
    ASSERT_EQ(files.size(), 2u) << "each preview under a name of its own";
    EXPECT_EQ(PdfInfo(JoinPath(folder, files[0])).Pages, 3);
}

TEST_F(ReportOutput, EditReadsTheReportAndSaysThereIsNoDesigner) {
    TzebVelkor gov;
    int loaded = 0;
    gov.OnAfterLoadDataReport = [&](TzebVelkor*) { ++loaded; };
    Prepare(gov);
    // The file has a section and a version but is no usable template. The message about it shows
    // that EditReport reads the template before it reports the missing designer.
    WriteFile(dir / "quebrado.rtm", "[ModeloRelatorio]\nVersao=1\n");
    gov.PrintSettings()->SetRTMFile(dir / "quebrado.rtm");
    EXPECT_EQ(ServerErrorOf([&] { gov.EditReport(); }),
              "O arquivo " + (dir / "quebrado.rtm") + " não é um modelo de relatório deste sistema.");
    gov.PrintSettings()->SetRTMFile(dir / "teste.rtm");
    EXPECT_EQ(ServerErrorOf([&] { gov.EditReport(); }), "Edição de modelo de relatório não suportada nesta plataforma.");
    EXPECT_EQ(loaded, 1);
}

}  // namespace
}  // namespace zeb::test
