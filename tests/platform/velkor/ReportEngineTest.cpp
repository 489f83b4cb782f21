// The report engine through the binding objects, as the print components call it: model
// files, report data, the test layout exported to PDF and read back with poppler and zbar,
// bad input, the atomic export, concurrent exports.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "binding/NFeVelkor_TLB.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorReportBarcode.h"
#include "platform/velkor/VelkorReportImage.h"
#include "platform/velkor/VelkorReportLayout.h"
#include "platform/velkor/VelkorReportModel.h"
#include "platform/velkor/VelkorReportRecorder.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/report/zebTestReport.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {
namespace {

using velkor::ReadReportModel;
using velkor::TPrintSettingsData;
using velkor::TReportModel;

const std::string kProduct = kTestProduct;

// Gives each test its own temporary folder and the test layouts that its model files refer to by
// name. The tests fill the print settings with Prepare, run an action on the server object and
// inspect the PDF or the error text.
class ReportEngine : public ::testing::Test {
protected:
    // The layouts must be registered before any export, because a model holds only a layout's name
    // and an unknown name is an error.
    void SetUp() override { RegisterTestReportLayouts(); }

    // With no model given, the folder ends up holding logo.png and teste.rtm, which the directory
    // listings further down count on.
    void Prepare(TzebVelkor& gov, const std::string& packet, const std::string& target,
                 const std::string& model = "") {
        FillTestPrintSettings(*gov.PrintSettings(), dir.Path(), packet, target, model);
    }

    static std::string ErrorOf(const std::function<void()>& call) { return ServerErrorOf(call); }

    TTempDir dir{"zebreport"};
};

TEST_F(ReportEngine, TheTestReportExportsAsAReadablePdfThroughTheBinding) {
    TzebVelkor gov;
    int loaded = 0;
    // The handler counts its calls and checks the sender, so the event must fire once for the
    // export and hand over the very object in use.
    gov.OnAfterLoadDataReport = [&](TzebVelkor* sender) {
        EXPECT_EQ(sender, &gov);
        ++loaded;
    };
    const std::string pdf = dir / "relatorio.pdf";
    Prepare(gov, TestReportPacket(ThreePageNotes()), pdf);
    gov.ExportReport();
    EXPECT_EQ(loaded, 1);

    const TPdfInfo info = PdfInfo(pdf);
    EXPECT_EQ(info.Pages, 3);
    // A4 is 210 by 297 mm; at 72 points to 25.4 mm that is about 595.3 by 841.9 points.
    EXPECT_NEAR(info.Width, 595, 1);
    EXPECT_NEAR(info.Height, 842, 1);
    struct stat st;
    ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
    // The mask includes the special bits, so they must be clear too. A temporary file made by
    // mkstemp starts as 0600, so an export that goes through one has to widen the mode for others
    // to read the report.
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    const std::string text = PdfText(pdf);
    for (const std::string& expected : {std::string("NOTA FISCAL Eletrônica"), std::string("FOLHA 1/3"),
                                        std::string("FOLHA 3/3"), kProduct,
                                        std::string("3524 0112 3456 7800 0195 5500 1000 0001 2310 0000 1238")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    const std::string drawn = PdfDrawnText(pdf);
    size_t stamps = 0;
    // Moving on by one character after each match counts every stamp.
    for (size_t at = drawn.find("SEM VALOR FISCAL"); at != std::string::npos; at = drawn.find("SEM VALOR FISCAL", at + 1))
        ++stamps;
    EXPECT_EQ(stamps, 3u) << "the rotated stamp on every page";
    // The first page must not carry the continuation mark; the following two must.
    EXPECT_EQ(PdfText(pdf, 1, 1).find("CONTINUAÇÃO"), std::string::npos);
    for (int page : {2, 3}) EXPECT_NE(PdfText(pdf, page, page).find("CONTINUAÇÃO"), std::string::npos) << page;

    // Each note shows its own items only, once, below its own heading.
    const size_t firstNote = text.find("Nota 7 - Indústria Ótica São João");
    const size_t secondNote = text.find("Nota 7 - Comércio Ação Ltda");
    ASSERT_NE(firstNote, std::string::npos);
    ASSERT_NE(secondNote, std::string::npos);
    // The line break after the number keeps "item 1" from matching "item 10" or "item 11".
    for (const std::string item : {"Primeira nota, item 1\n", "Primeira nota, item 70\n"}) {
        const size_t at = text.find(item);
        // A missing item gives npos, the largest value, which fails the upper bound, so no
        // separate test is needed here.
        EXPECT_TRUE(at > firstNote && at < secondNote) << item;
        EXPECT_EQ(text.find(item, at + 1), std::string::npos) << item;
    }
    for (const std::string item : {"Segunda nota, item 1\n", "Segunda nota, item 40\n"}) {
        const size_t at = text.find(item);
        // There is no upper bound in this half, so npos would pass as a position after the heading
        // and has to be excluded.
        EXPECT_TRUE(at != std::string::npos && at > secondNote) << item;
        EXPECT_EQ(text.find(item, at + 1), std::string::npos) << item;
    }

    const std::vector<TPdfFont> fonts = PdfFonts(pdf);
    ASSERT_FALSE(fonts.empty());
    // Embedded fonts make the report look the same on a machine without them; the name check shows
    // that no other family was substituted.
    for (const TPdfFont& font : fonts) {
        EXPECT_TRUE(font.Embedded) << font.Name;
        EXPECT_NE(font.Name.find("Liberation"), std::string::npos) << font.Name;
    }
    // The index is the page number, so the vector has four entries for three pages and entry 0
    // stays at zero.
    EXPECT_EQ(PdfImagesPerPage(pdf), (std::vector<int>{0, 1, 1, 1})) << "the logo on every page";
    // The bars are decoded from the page itself, so this covers their drawn size and position and
    // not just the encoder's output.
    EXPECT_EQ(PdfBarcodes(pdf, 1), kTestKey);
}

// The 44 digits of the key are 22 pairs: 24 symbols of 11 modules and a stop of 13 make 277. The
// 36 digits are 18 pairs: 20 times 11 plus 13 is 233. With one symbol per digit the key would need
// 519.
TEST_F(ReportEngine, Code128OfKeysAndContingencyDataIsAllSubsetC) {
    // start C + one symbol per digit pair + check + stop, 11 modules each, stop 13.
    const std::vector<std::pair<std::string, int>> cases = {
        {kTestKey, 277},
        {"123456789012345678901234567890123456", 233},
    };
    for (const auto& [data, modules] : cases) {
        const velkor::TBarcode code = velkor::Code128(data);
        EXPECT_EQ(code.Modules, modules) << data;
        double right = 0;
        // The furthest right edge must equal the module count, so the last bar closes the code and
        // no quiet zone is included in the width.
        for (const velkor::TBar& bar : code.Bars) right = std::max(right, bar.X + bar.Width);
        EXPECT_NEAR(right, modules, 1e-6) << data;
    }
    // Empty data is an error and not a code of start and stop symbols alone.
    EXPECT_THROW(velkor::Code128(""), velkor::EReportError);
}

TEST_F(ReportEngine, ModelFiles) {
    // Placed behind a ';' it is only a comment line, so the size is the one thing wrong with that
    // model.
    const std::string big(1024 * 1024, 'x');
    struct TCase {
        std::string name, content, error;  // error: message with %s for the file
        std::function<void(const TReportModel&)> check;
    };
    const std::string notModel = "O arquivo %s não é um modelo de relatório deste sistema.";
    // A case with an empty error must be read and pass its check; the others must fail with their
    // message. The cp1252 byte F4 is not valid UTF-8 on its own and must still arrive as "ô". The
    // binary case gives its length, 16, because its NUL bytes would otherwise end the string.
    const std::vector<TCase> cases = {
        {"shipped form",
         "; modelo\r\n[ModeloRelatorio]\r\nVersao=1\r\nLayout=TesteRelatorio\r\nPapel=A5\r\nOrientacao=Paisagem\r\n"
         "Fonte=Liberation Sans\r\nMargemMm=4,5\r\n[Textos]\r\nTitulo=Nota <b> & cia\r\n",
         "",
         [](const TReportModel& m) {
             EXPECT_EQ(m.Layout, "TesteRelatorio");
             // The paper size stays upright even for a landscape model; the turn is kept apart in
             // Landscape.
             EXPECT_EQ(m.WidthMm, 148);
             EXPECT_EQ(m.HeightMm, 210);
             EXPECT_EQ(m.Landscape, true);
             EXPECT_EQ(m.Font, "Liberation Sans");
             // The file writes this as "4,5", so the decimal comma must be understood.
             EXPECT_EQ(m.MarginMm, 4.5);
             // The file spells the key "Titulo", so looking up text ignores case.
             EXPECT_EQ(m.Texts.at("titulo"), "Nota <b> & cia");
         }},
        {"keys missing", "[modelorelatorio]\nlayout=TesteRelatorio\n", "",
         [](const TReportModel& m) {
             EXPECT_EQ(m.Layout, "TesteRelatorio");
             // A missing key leaves the member unset instead of giving it a default. ResolvePage
             // fills the gaps afterwards, here with A4 and Liberation Serif.
             EXPECT_FALSE(m.WidthMm || m.Landscape || m.Font || m.MarginMm);
             const velkor::TReportPage page = velkor::ResolvePage(m, {});
             EXPECT_NEAR(page.Width, 595.3, 0.1);
             EXPECT_NEAR(page.Height, 841.9, 0.1);
             EXPECT_EQ(page.Font, "Liberation Serif");
         }},
        {"own size", "[ModeloRelatorio]\nLayout=X\nLarguraMm=80\nAlturaMm=200\n", "",
         [](const TReportModel& m) {
             EXPECT_EQ(m.WidthMm, 80);
             EXPECT_EQ(m.HeightMm, 200);
         }},
        {"cp1252 text", "[ModeloRelatorio]\r\nLayout=TesteRelatorio\r\n[Textos]\r\nTitulo=Eletr\xf4nica\r\n", "",
         [](const TReportModel& m) { EXPECT_EQ(m.Texts.at("Titulo"), "Eletrônica"); }},
        {"no Layout", "[ModeloRelatorio]\r\nVersao=1\r\nPapel=A4\r\n", notModel, nullptr},
        {"no section", "Layout=TesteRelatorio\r\n", notModel, nullptr},
        {"other version", "[ModeloRelatorio]\nVersao=2\nLayout=TesteRelatorio\n", notModel, nullptr},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), notModel, nullptr},
        {"empty", "", notModel, nullptr},
        {"1 MB", "[ModeloRelatorio]\nLayout=TesteRelatorio\n;" + big + "\n", notModel, nullptr},
        {"unknown paper", "[ModeloRelatorio]\nLayout=X\nPapel=B7\n",
         "Valor inválido no modelo de relatório %s: Papel=B7", nullptr},
        {"bad margin", "[ModeloRelatorio]\nLayout=X\nMargemMm=muito\n",
         "Valor inválido no modelo de relatório %s: MargemMm=muito", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes over the same file, so nothing may be remembered from an earlier read
        // of this path.
        const std::string path = dir / "modelo.rtm";
        WriteFile(path, c.content);
        try {
            TReportModel model = ReadReportModel(path);
            // Reached only when reading succeeded, so a case that expects an error fails here by
            // showing the message that never came.
            EXPECT_EQ(c.error, "") << "no error";
            if (c.check) c.check(model);
        } catch (const velkor::EReportError& e) {
            // A case meant to succeed has an empty error and fails this comparison, which then
            // shows the unexpected message.
            EXPECT_EQ(e.Message(), ReplaceAll(c.error, "%s", path));
        }
    }

    // Through the server, an unknown layout and a model that is not one are its messages.
    TzebVelkor gov;
    // This model is well formed and names a layout that nobody registered, so it is read without
    // error and fails at the lookup.
    Prepare(gov, TestReportPacket(ThreePageNotes()), dir / "x.pdf", WriteTestModel(dir / "a.rtm", "Nenhum"));
    EXPECT_EQ(ErrorOf([&] { gov.ExportReport(); }), "Layout de relatório desconhecido: Nenhum");
    WriteFile(dir / "b.rtm", std::string("MZ\x90\0\x03", 5));
    // The second export on the same object must see the new path, so the model is read again for
    // each export.
    gov.PrintSettings()->SetRTMFile(dir / "b.rtm");
    EXPECT_EQ(ErrorOf([&] { gov.ExportReport(); }),
              "O arquivo " + (dir / "b.rtm") + " não é um modelo de relatório deste sistema.");
}

// Each case spoils one input and expects one exact message. The cases also fix the order of the
// work: the packet is read and checked before the target is looked at.
TEST_F(ReportEngine, BadInputRaisesItsMessageAndWritesNothing) {
    const bool root = ::geteuid() == 0;
    // The superuser writes into any folder it may not write to, but not into sysfs.
    const std::string readOnly = root ? "/sys" : dir / "somente-leitura";
    if (!root) {
        ForceDirectories(readOnly);
        ::chmod(readOnly.c_str(), 0555);
    }
    struct TCase {
        std::string name, packet, target, error;
    };
    const std::string good = TestReportPacket(ThreePageNotes());
    const std::vector<TCase> cases = {
        {"unreadable packet", "<datapacket version=\"1\"><dataset>", dir / "a.pdf", "Dados do relatório inválidos."},
        {"not a packet", "", dir / "a.pdf", "Dados do relatório inválidos."},
        {"empty first dataset", EmptyTestReportPacket(), dir / "a.pdf", "Nenhum registro para impressão."},
        {"empty target", good, "  ", "Arquivo de destino não informado."},
        {"missing folder", good, dir / "nao-existe/a.pdf", "Pasta de destino não encontrada: " + (dir / "nao-existe")},
        {"read-only folder", good, readOnly + "/a.pdf",
         "Não foi possível gravar o relatório em " + readOnly + "/a.pdf: Permission denied"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case keeps settings and event handlers from carrying over.
        TzebVelkor gov;
        int loaded = 0;
        gov.OnAfterLoadDataReport = [&](TzebVelkor*) { ++loaded; };
        Prepare(gov, c.packet, c.target);
        EXPECT_EQ(ErrorOf([&] { gov.ExportReport(); }), c.error);
        EXPECT_FALSE(FileExists(c.target));
        // Errors that begin with "Dados" or "Nenhum" concern the data and come before the load
        // event. The target errors come after it, so there the event has fired once.
        EXPECT_EQ(loaded, c.error.rfind("Dados", 0) == 0 || c.error.rfind("Nenhum", 0) == 0 ? 0 : 1);
    }
    std::vector<std::string> left = ListDirectory(dir.Path(), "*");
    // Only the inputs written by Prepare may remain, which shows that the failed exports cleaned
    // up after themselves.
    EXPECT_EQ(left, (std::vector<std::string>{"logo.png", "teste.rtm"})) << "no temporary file left";

}

TEST_F(ReportEngine, TheTargetIsReplacedWholeOrNotAtAll) {
    TzebVelkor gov;
    const std::string victim = dir / "outro.txt", target = dir / "relatorio.pdf";
    WriteFile(victim, "não tocar");
    // The target starts as a link to another file. Writing through it would overwrite that file,
    // whereas renaming a finished file onto the name replaces the link itself.
    ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
    Prepare(gov, TestReportPacket(ThreePageNotes()), target);
    gov.ExportReport();
    struct stat st;
    // stat would follow a link and report a regular file either way; lstat looks at the name
    // itself.
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is replaced by the report";
    EXPECT_EQ(ReadFile(victim), "não tocar");
    EXPECT_EQ(PdfInfo(target).Pages, 3);

    // A failure while the second page is planned keeps the previous report and no temporary.
    const std::string before = ReadFile(target);
    // Only the model changes. The object still has the target set by Prepare, so the failing
    // export aims at the report that was just written.
    gov.PrintSettings()->SetRTMFile(WriteTestModel(dir / "falha.rtm", "TesteFalha"));
    EXPECT_EQ(ErrorOf([&] { gov.ExportReport(); }), "falha de teste ao planejar a folha 2");
    // The comparison is byte for byte, so even a complete new export of the same data could be
    // noticed.
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_EQ(ListDirectory(dir.Path(), "*"),
              (std::vector<std::string>{"falha.rtm", "logo.png", "outro.txt", "relatorio.pdf", "teste.rtm"}));
}

// Relative names are taken from the base directory, as the components' existence checks take
// them; the layout reads the print settings' document parsed hardened.
TEST_F(ReportEngine, PathsAreExpandedAndTheDocumentIsReadHardened) {
    // The base directory is shared by the whole process, so it is put back right after the export.
    // The checks that follow use full paths and do not depend on it.
    const std::string base = ApplicationDir();
    SetApplicationDir(dir.Path());
    TzebVelkor gov;
    Prepare(gov, TestReportPacket(ThreePageNotes()), "saida.pdf", WriteTestModel(dir / "m.rtm"));
    // Prepare stores the full path that WriteTestModel returned; this and the next line replace
    // model and logo with bare names, as the target already is.
    gov.PrintSettings()->SetRTMFile("m.rtm");
    gov.PrintSettings()->SetLogo("logo.png");
    gov.ExportReport();
    SetApplicationDir(base);
    // The logo on each page shows that its relative name was resolved too, since a logo that
    // cannot be read is left out without an error.
    EXPECT_EQ(PdfImagesPerPage(dir / "saida.pdf"), (std::vector<int>{0, 1, 1, 1}));

    const TReportModel model = ReadReportModel(dir / "m.rtm");
    const velkor::TReportData data = velkor::TReportData::Read(TestReportPacket(ThreePageNotes()));
    TPrintSettingsData settings;
    settings.XML = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe><ide><nNF>42</nNF>"
                   "</ide></infNFe></NFe></nfeProc>";
    settings.Params = "Logo=1\r\nFraseHomologacao=SEM VALOR FISCAL";
    velkor::TReportContext ctx(settings, model, data, velkor::ResolvePage(model, {}), false);
    // The document declares its namespace as the default, and an XPath name without a prefix would
    // not match it. The second argument binds the prefix nfx for this query.
    EXPECT_EQ(ctx.XmlValue("//nfx:nNF", "xmlns:nfx=\"http://www.portalfiscal.inf.br/nfe\""), "42");
    // An element that is not there gives an empty string and no error.
    EXPECT_EQ(ctx.XmlValue("//nfx:cUF", "xmlns:nfx=\"http://www.portalfiscal.inf.br/nfe\""), "");
    EXPECT_EQ(ctx.Param("FraseHomologacao"), "SEM VALOR FISCAL");
    // The text of x comes from an entity declared in the document itself, which the hardened
    // parser must refuse and not expand.
    settings.XML = "<!DOCTYPE x [<!ENTITY e \"boom\">]><x>&e;</x>";
    velkor::TReportContext hostile(settings, model, data, velkor::ResolvePage(model, {}), false);
    // Building the context stays outside the expectation and must not throw; the error appears
    // when a value is asked for.
    EXPECT_THROW(hostile.XmlValue("/x"), velkor::EReportError);
}

TEST_F(ReportEngine, LogosOfEachFormatAndOnesThatAreNotRead) {
    WriteTestPng(dir / "logo.png", 40, 30);
    // This is a valid PNG that is refused for its dimensions alone, unlike the next file, which
    // has the right signature and no image behind it.
    WriteTestPng(dir / "largo.png", 5000, 10);
    WriteFile(dir / "quebrado.png", "\x89PNG\r\n\x1a\n quebrado");
    // JPEG and BMP made from the PNG by gdk-pixbuf's own writers; the smallest GIF by hand.
    GdkPixbuf* png = gdk_pixbuf_new_from_file((dir / "logo.png").c_str(), nullptr);
    // Stops the test here, since saving from a null image would make the remaining cases
    // meaningless.
    ASSERT_NE(png, nullptr);
    for (const char* kind : {"jpeg", "bmp"})
        EXPECT_TRUE(gdk_pixbuf_save(png, (dir / (std::string("logo.") + kind)).c_str(), kind, nullptr, nullptr));
    // The loaded image is owned by the caller and has to be released by hand.
    g_object_unref(png);
    // The length is given because the data contains NUL bytes, at which a plain C string would
    // stop.
    WriteFile(dir / "logo.gif", std::string("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\x04\x01\0\0\0\0"
                                            ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 43));
    const std::vector<std::pair<std::string, bool>> cases = {
        {"logo.png", true}, {"logo.jpeg", true}, {"logo.bmp", true}, {"logo.gif", true}, {"largo.png", false}, {"quebrado.png", false}, {"nao-existe.png", false}, {"", false},
    };
    for (const auto& [name, read] : cases) {
        // An empty name is passed on as it is; joined to the folder it would test a directory
        // instead of a logo that was not set.
        const auto image = velkor::TReportImage::Load(name.empty() ? "" : dir / name);
        // A logo that cannot be read is reported by a null image, not by an exception, which lets
        // the export below go on without it.
        EXPECT_EQ(image != nullptr, read) << name;
    }

    // A logo that is not read prints the report without it.
    TzebVelkor gov;
    const std::string pdf = dir / "sem-logo.pdf";
    Prepare(gov, TestReportPacket(ThreePageNotes()), pdf);
    gov.PrintSettings()->SetLogo(dir / "quebrado.png");
    gov.ExportReport();
    // Four entries still mean three pages, so the report is complete and only the image is gone.
    EXPECT_EQ(PdfImagesPerPage(pdf), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ReportEngine, TwoThreadsExportTheirOwnReportsAtOnce) {
    // Each thread gets its own server object, data, model and target. The exception is turned into
    // text because one that leaves a thread's function ends the whole process.
    auto run = [this](const std::string& name, std::string* error) {
        try {
            TzebVelkor gov;
            TTestNote note{"1", "Emitente " + name, kTestKey, {}};
            // The items are numbered from 0 to 119, so finding item 119 later shows that the list
            // was printed to its end.
            for (int i = 0; i < 120; ++i) note.Itens.push_back("Item de " + name + " " + std::to_string(i));
            Prepare(gov, TestReportPacket({note}), dir / (name + ".pdf"),
                    WriteTestModel(dir / (name + ".rtm"), "TesteRelatorio", "[Textos]\nTitulo=Relatório " + name + "\n"));
            // Repeating the export makes it likelier that the two threads overlap and also
            // replaces an existing target each time.
            for (int k = 0; k < 3; ++k) gov.ExportReport();
        } catch (const std::exception& e) {
            *error = e.what();
        }
    };
    // Both strings are declared before the threads and read only after the joins, and each thread
    // writes to its own, so they need no lock.
    std::string errorA, errorB;
    std::thread a(run, "alfa", &errorA), b(run, "beta", &errorB);
    a.join();
    b.join();
    EXPECT_EQ(errorA, "");
    EXPECT_EQ(errorB, "");
    for (const auto& [own, other] : {std::pair{"alfa", "beta"}, std::pair{"beta", "alfa"}}) {
        const std::string text = PdfText(dir / (std::string(own) + ".pdf"));
        EXPECT_NE(text.find(std::string("Relatório ") + own), std::string::npos) << own;
        EXPECT_NE(text.find(std::string("Item de ") + own + " 119"), std::string::npos) << own;
        // The other thread's name must appear nowhere in the text, so data, texts and layout may
        // not mix between exports that run together.
        EXPECT_EQ(text.find(other), std::string::npos) << own;
    }
}

TEST_F(ReportEngine, ARecordingEngineStandsInForEveryServerObject) {
    // The test keeps its own shared pointer so that it can read the records and set a failure
    // while the scope has the engine in use.
    auto recorder = std::make_shared<velkor::TRecordingReportEngine>();
    velkor::TScopedReportEngine scope(recorder);
    TzebVelkor gov;
    int loaded = 0;
    gov.OnAfterLoadDataReport = [&](TzebVelkor*) { ++loaded; };
    Prepare(gov, TestReportPacket(ThreePageNotes()), dir / "nada.pdf");
    gov.PrintReport();
    gov.ExportReport();
    // The load event fires for printing and exporting alike, even when the engine only records.
    EXPECT_EQ(loaded, 2);
    const auto reports = recorder->Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].Action, "Print");
    EXPECT_EQ(reports[1].Action, "Export");
    // The record carries the settings of that call, so tests of the calling code can check the
    // target without producing a file.
    EXPECT_EQ(reports[1].Settings.SaveAs, dir / "nada.pdf");
    const velkor::TReportTable& items = reports[1].Data.Table("itens");
    // The first note has 70 items and the second 40, which gives 110 rows in one table.
    EXPECT_EQ(items.RowCount(), 110u);
    // RowsUnder takes the index of the parent row, counted from 0, so 1 is the second note.
    EXPECT_EQ(items.RowsUnder(1).size(), 40u);
    // RowsUnder returns row numbers of the items table itself, so they can be passed straight to
    // Value. Index 2 is the first note's third item.
    EXPECT_EQ(items.Value(items.RowsUnder(0)[2], "DESCRICAO"), kProduct);
    EXPECT_FALSE(FileExists(dir / "nada.pdf"));

    // From here the recorder raises this text, and it must reach the caller unchanged as the
    // server object's own error.
    recorder->FailWith("sem impressora");
    EXPECT_EQ(ErrorOf([&] { gov.PreviewReport(); }), "sem impressora");
}

}  // namespace
}  // namespace zeb::test
