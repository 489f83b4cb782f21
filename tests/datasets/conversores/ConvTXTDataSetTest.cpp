// Field=value text replayed against the datasets, and the converter facade that picks the
// converter and the dictionary.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/conversores/zebNFeConvTXTDataSet.h"
#include "datasets/conversores/zebNFeConverter.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeDicionarioFixture.h"
#include "support/NFeLayout400Notes.h"
#include "support/zebTestSupport.h"
#include "tests/core/NFeUtilsTest.h"

namespace zeb::test {
namespace {

// Gives the shortest note these tests use: header, one item and totals of 20.00. Only the number
// varies, so two calls joined make a text of two notes told apart by nNF.
std::string Nota(const std::string& aNumero) {
    return TextoCampoValor(notas::Cabecalho(aNumero) +
                           notas::Item("1", {{"orig_N11", "0"}, {"CST_N12", "41"}, {"CST_Q06", "07"},
                                             {"CST_S06", "07"}}) +
                           notas::Totais("20.00"));
}

// The note's text with one line replaced (the first line that starts with aInicio).
std::string Trocar(const std::string& aTexto, const std::string& aInicio, const std::string& aNova) {
    // The search includes the line break before the line, so aInicio cannot match in the middle of
    // a value. The line must therefore exist and cannot be the first of the text. The 2 added
    // skips that break.
    const size_t p = aTexto.find("\r\n" + aInicio) + 2;
    // The old line's own break stays in the tail, so aNova is given without one. In
    // "A=1\r\nB=2\r\nC=3" with "B=", p is 5 and the tail starts at 8, which keeps "\r\nC=3".
    return aTexto.substr(0, p) + aNova + aTexto.substr(aTexto.find("\r\n", p));
}

// UTF-8 text as UTF-16 LE after its byte-order mark (characters of the first plane).
std::string Utf16Le(const std::string& aTexto) {
    std::string saida = "\xFF\xFE";
    for (size_t i = 0; i < aTexto.size();) {
        // NextCodePoint moves i past the bytes it read, which is why the loop has no step of its
        // own.
        const char32_t cp = NextCodePoint(aTexto, i);
        // Low byte first, as the mark FF FE announces: "Ç" (U+00C7) becomes C7 00. There are no
        // surrogate pairs, hence the limit to the first plane.
        saida += static_cast<char>(cp & 0xFF);
        saida += static_cast<char>(cp >> 8);
    }
    return saida;
}

// The number (from 0) of the line that starts with aInicio.
int Linha(const std::string& aTexto, const std::string& aInicio) {
    // Counts as the converter does in its "[n]" messages, from 0 and with every line of the text
    // included, so the result can go straight into an expected message. No match gives -1.
    TStringList linhas;
    linhas.SetText(aTexto);
    for (int i = 0; i < linhas.Count(); ++i)
        if (StartsStr(aInicio, linhas[i])) return i;
    return -1;
}

class ConvTXTDataSetTest : public ::testing::Test {
protected:
    // Takes either the text itself or the path of a file. The dictionary is set again on each
    // call, and a failure may come from SetTXT as well as from the conversion, so callers wrap the
    // whole call.
    std::string Converter(const std::string& aTexto) {
        conversor.SetXMLDicionario(Dicionario400());
        conversor.SetTXT(aTexto);
        return conversor.Converter();
    }
    // One converter serves all the cases of a test, so a case also runs on what the case before it
    // left, failed conversions included.
    TzebNFeConvTXTDataSet conversor;
};

// The same steps go two ways: straight into the datasets through GerarInfNFe, and as text through
// the converter. The results must be equal but for the line break that ends each note in the
// batch.
TEST_F(ConvTXTDataSetTest, TheLinesGiveWhatTheDatasetsGive) {
    const TPassos passos = notas::Modelo55DoisItens();
    const std::string esperado = GerarInfNFe(passos, pl_009k);
    EXPECT_EQ(Converter(TextoCampoValor(passos)), esperado + "\r\n");
    // A file is read (a byte-order mark selects the encoding, Windows-1252 taken as such);
    // commands in any case, with blanks and a text after "="; values trimmed, TABs removed.
    TTempDir dir;
    // The inner TAB is dropped, not turned into a blank, so "VENDA\tDE" must come out as
    // "VENDADE". The literal is split after \xDA because "CA" would otherwise be read as more hex
    // digits of the escape.
    std::string texto = Trocar(TextoCampoValor(passos), "natOp_B04=", "natOp_B04= \tVENDA\tDE A\xC7\xDA" "CAR ");
    // One command gets blanks around it and a text after "=", then an empty line and a line of
    // blanks. None of this may change how the note is read.
    texto = StringReplace(texto, "INCLUIRITEM\r\n", "  incluirItem = qualquer\r\n\r\n   \r\n", 0);
    // Both files hold the same text. It is in Windows-1252 here, so it becomes UTF-8 before
    // Utf16Le can walk its characters.
    WriteFile(dir / "nota.txt", Utf16Le(Win1252ToUtf8(texto)));
    WriteFile(dir / "nota1252.txt", texto);
    for (const char* arquivo : {"nota.txt", "nota1252.txt"}) {
        SCOPED_TRACE(arquivo);
        // A path is passed in place of the text. The piece looked for stops before the first
        // accented letter; the accents are compared after the loop, for the Windows-1252 file.
        const std::string lote = Converter(dir / arquivo);
        EXPECT_NE(lote.find("<natOp>VENDADE A"), std::string::npos) << lote;
    }
    EXPECT_NE(Converter(dir / "nota1252.txt").find("<natOp>VENDADE AÇÚCAR</natOp>"), std::string::npos);
    // TXT() gives back what was set, the path, and not the content read from the file.
    EXPECT_EQ(conversor.TXT(), dir / "nota1252.txt");
}

// Commands tolerate blanks and any case, but names are taken literally: "natOp_B04 =VENDA" looks
// for a field whose name ends in a blank, "INCLUIRPARTE= DUP" for a group that starts with one,
// and a line without "=" for a field with an empty name. Failures of a field line are wrapped with
// the line's number and text; an unknown group and an unsaved note keep their own exception class
// and message.
TEST_F(ConvTXTDataSetTest, EdgeCasesOfTheLines) {
    const std::string nota = Nota("1");
    // One character more than the 60 the field admits. The case puts it in the second note, where
    // the expected number is the lines of the first note (the index of SALVAR plus 1) plus the
    // line's index within its own note.
    const std::string longo = "xNome_C03=" + std::string(61, 'x');
    struct TCaso {
        const char* Caso;
        std::string Texto;
        // Also selects the branch of the loop below: a negative value compares class and message,
        // any other compares the batch.
        int Notas;              // saved notes returned; -1: raises
        std::string Classe;     // of the failure
        std::string Mensagem;   // the failure's message (or, with Notas, a piece of the last note)
    } casos[] = {
        {"two notes", Nota("1") + Nota("2"), 2, "", "<nNF>2</nNF>"},
        {"an empty line is skipped", StringReplace(nota, "SALVAR\r\n", "\r\nSALVAR\r\n", 0), 1, "", "<nNF>1</nNF>"},
        {"a lower-case command with its group opens a record",
         StringReplace(nota, "SALVAR\r\n", "incluirparte=DUP\r\nnDup_Y08=001\r\ndVenc_Y09=2024-06-10\r\nvDup_Y10=20.00\r\nSALVAR\r\n", 0),
         1, "", "<dup><nDup>001</nDup>"},
        {"the last note not saved", Nota("1") + StringReplace(Nota("2"), "SALVAR\r\n", "", 0), -1,
         "EzebNFeDataSetException", "NFe não foi Salva."},
        {"a blank before \"=\"", Trocar(nota, "natOp_B04=", "natOp_B04 =VENDA"), -1, "EzebNFeConvTX2",
         "Não foi possível converter a Linha: [" + IntToStr(Linha(nota, "natOp_B04=")) +
             "] natOp_B04 =VENDA\rErro: Campo natOp_B04  não encontrado"},
        {"a line without \"=\"", Trocar(nota, "natOp_B04=", "natOp_B04"), -1, "EzebNFeConvTX2",
         "Não foi possível converter a Linha: [" + IntToStr(Linha(nota, "natOp_B04=")) +
             "] natOp_B04\rErro: Campo  não encontrado"},
        {"a blank after the group's \"=\"", StringReplace(nota, "SALVAR\r\n", "INCLUIRPARTE= DUP\r\nSALVAR\r\n", 0),
         -1, "EzebDataSetException", "Parte  DUP não encontrada."},
        {"a value one character too long", Nota("1") + Trocar(Nota("2"), "xNome_C03=", longo), -1,
         "EzebNFeConvTX2",
         "Não foi possível converter a Linha: [" + IntToStr(Linha(nota, "SALVAR") + 1 + Linha(nota, "xNome_C03=")) +
             "] " + longo + "\rErro: Campo xNome_C03: o valor tem 61 caracteres e o campo admite 60"},
        {"an unknown field", Trocar(nota, "natOp_B04=", "naturezaOp=VENDA"), -1, "EzebNFeConvTX2",
         "Não foi possível converter a Linha: [" + IntToStr(Linha(nota, "natOp_B04=")) +
             "] naturezaOp=VENDA\rErro: Campo naturezaOp não encontrado"},
        {"a value the field refuses", Trocar(nota, "natOp_B04=", "xNome_E04=" + std::string(55, 'a') + "&b"), -1,
         "EzebNFeConvTX2",
         "Não foi possível converter a Linha: [" + IntToStr(Linha(nota, "natOp_B04=")) + "] xNome_E04=" +
             std::string(55, 'a') + "&b\rErro: Campo xNome_E04: O campo não suporta o caracter & a partir da posição 55 da String"},
        {"a field before any note", "natOp_B04=VENDA\r\n" + nota, -1, "EzebNFeConvTX2",
         "Não foi possível converter a Linha: [0] natOp_B04=VENDA\rErro: Campo natOp_B04: "},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        std::string lote;
        // Converter runs inside the lambda, so lote stays empty when it raises, and f has an empty
        // message when it does not.
        const TRaised f = RaisedBy([&] { lote = Converter(c.Texto); });
        if (c.Notas < 0) {
            EXPECT_EQ(f.ClassName, c.Classe);
            // Only the start is compared, which lets a case leave out the end of a message, as the
            // field before any note does.
            EXPECT_TRUE(StartsStr(c.Mensagem, f.Message)) << f.Message;
            continue;
        }
        // An empty message means nothing was raised. The assertion stops here because the batch is
        // meaningless after a failure.
        ASSERT_EQ(f.Message, "");
        TStringList notas;
        notas.SetText(lote);
        // Each saved note takes one line of the batch, so the line count is the note count.
        ASSERT_EQ(notas.Count(), c.Notas);
        // The first line break must come right after the first closing tag, whose length is 9.
        // This shows that the note has no break inside it.
        EXPECT_EQ(lote.find("\r\n"), lote.find("</infNFe>") + 9);
        EXPECT_NE(notas[c.Notas - 1].find(c.Mensagem), std::string::npos) << notas[c.Notas - 1];
    }
}

// The converter's own datasets component, to look at after a failure.
class TConversorAberto : public TzebNFeConvTXTDataSet {
public:
    // The component still belongs to the converter, so the reference must not outlive it.
    TzebNFeDataSets& DS() { return *fDataSet; }
};

// A batch is all or nothing. Both texts start with a complete note and fail in the second one: the
// first text on an unknown field, the second at its end, with a note still open.
TEST(ConvTXTDataSet, AFailedTextLeavesNothingBehind) {
    TConversorAberto conversor;
    conversor.SetXMLDicionario(Dicionario400());
    for (const std::string& texto : {Nota("1") + Trocar(Nota("2"), "natOp_B04=", "x=1"),
                                     Nota("1") + StringReplace(Nota("2"), "SALVAR\r\n", "", 0)}) {
        // Set once and converted twice below: the failed call keeps the text, so the second
        // overload meets the same failure.
        conversor.SetTXT(texto);
        EXPECT_THROW(conversor.Converter(), EzebNFeException);
        EXPECT_EQ(conversor.DS().LoteNFe().Count(), 0);  // the first note is not returned either
        EXPECT_EQ(conversor.DS().State(), dsBrowse);     // the open note was cancelled
        TzebNFeDataSets* ds = nullptr;
        EXPECT_THROW(conversor.Converter(ds), EzebNFeException);
        // The pointer is handed over only on success, so a caller that starts with null can test
        // it after a failure.
        EXPECT_EQ(ds, nullptr);
    }
    // The same converter then converts a good text from a clean start and lends its component.
    TzebNFeDataSets* ds = nullptr;
    conversor.SetTXT(Nota("3"));
    conversor.Converter(ds);
    // The very same object is lent, not a copy, so the caller must not delete it.
    ASSERT_EQ(ds, &conversor.DS());
    // A count of 1 also shows that no note of the failed texts came back.
    EXPECT_EQ(ds->LoteNFe().Count(), 1);
    // A text of nothing but blanks, TABs and line breaks is refused by SetTXT itself, before any
    // conversion and before the old text is replaced.
    EXPECT_EQ(RaisedBy([&] { conversor.SetTXT(" \r\n\t\r\n"); }).Message, "Conteúdo a ser convertido é inválido.");
    EXPECT_EQ(conversor.TXT(), Nota("3"));  // the earlier text is kept
}

// --- the facade ---------------------------------------------------------------------------

class ConverterTest : public ::testing::Test {
protected:
    // The tests that need another folder set it over this one. The dictionary is looked for in
    // "Conversor" below it.
    void SetUp() override { facade.SetDiretorioTemplates(SourceDir() + "templates/vm60"); }
    TzebNFeConverter facade;
    TTempDir dir;
};

// Follows one conversion through its choices: the folder is normalised, the export switch picks
// the dictionary file, and the layout picks the reader.
TEST_F(ConverterTest, DirectoryDictionaryAndLayoutChoices) {
    // The final "/" is added when missing, so file names can be appended directly.
    EXPECT_EQ(facade.DiretorioTemplates(), SourceDir() + "templates/vm60/");
    facade.SetDiretorioTemplates("modelos\\vm60");
    // Backslashes become "/", and a relative folder stays relative.
    EXPECT_EQ(facade.DiretorioTemplates(), "modelos/vm60/");
    facade.SetDiretorioTemplates("");
    // Empty stays empty and gets no "/", which would turn it into the root folder.
    EXPECT_EQ(facade.DiretorioTemplates(), "");

    // A folder without the export dictionary: the conversion fails on it before the input
    // (here empty, which would fail too) is read.
    ForceDirectories(dir / "vm60/Conversor/");
    // Only the ordinary dictionary is put there. That is what makes the export switch, the last
    // argument, decide between success and failure.
    CopyFile(Dicionario400(), dir / "vm60/Conversor/NFeDataSets.xml");
    facade.SetDiretorioTemplates(dir / "vm60");
    for (const TLayoutConvKind layout : {lkTXTDataSet, lkTXTRec}) {
        const TRaised f = RaisedBy([&] { facade.ConvertToXml("", "4.00", layout, pl_009k, true); });
        EXPECT_EQ(f.ClassName, "EzebTemplateNotFoundException");
        EXPECT_EQ(f.Message, "Arquivo de template do conversor não encontrado: " + dir / "vm60/Conversor/NFeDataSets_Exportacao.xml");
    }
    // Same folder and same empty input, but without the export switch: the dictionary is found, so
    // this time the input is what fails.
    const TRaised vazio = RaisedBy([&] { facade.ConvertToXml("", "4.00", lkTXTDataSet, pl_009k, false); });
    EXPECT_EQ(vazio.Message, "Conteúdo a ser convertido é inválido.");
    // 7 stands for a layout the facade has no reader for. The note is good, so the layout alone
    // can be the cause.
    const TRaised layout = RaisedBy([&] { facade.ConvertToXml(Nota("1"), "", static_cast<TLayoutConvKind>(7), pl_009k, false); });
    EXPECT_EQ(layout.ClassName, "EzebNFEConvertDateException");
    EXPECT_EQ(layout.Message, "Layout de Conversão Inválido.");
    // An empty folder looks below the base directory.
    facade.SetDiretorioTemplates("");
    EXPECT_EQ(RaisedBy([&] { facade.ConvertToXml(Nota("1"), "", lkTXTDataSet, pl_009k, false); }).Message,
              "Arquivo de template do conversor não encontrado: " + ApplicationDir() + "Conversor/NFeDataSets.xml");
}

TEST_F(ConverterTest, EachLayoutConvertsThroughItsReader) {
    const std::string nota = Nota("1");
    // The reference result comes from the converter used directly; the facade must add nothing to
    // it, whether it gets the text or a file.
    TzebNFeConvTXTDataSet direto;
    direto.SetXMLDicionario(Dicionario400());
    direto.SetTXT(nota);
    const std::string esperado = direto.Converter();
    EXPECT_EQ(facade.ConvertToXml(nota, "", lkTXTDataSet, pl_009k, false), esperado);
    WriteFile(dir / "lote.txt", nota);
    EXPECT_EQ(facade.ConvertToXml(dir / "lote.txt", "", lkTXTDataSet, pl_009k, false), esperado);

    // TX2 records through the dictionary's positions; a value the reader cannot store fails
    // the conversion instead of leaving the note without it.
    ForceDirectories(dir / "tpl/Conversor/");
    // The folder must exist first, and it must be called "Conversor", because the facade appends
    // that name to the folder set on the next line.
    GravarNFeDicionarioTX2(dir / "tpl/Conversor");
    facade.SetDiretorioTemplates(dir / "tpl");
    const std::string tx2 = "A|2.00|\r\nB|35|1234|VENDA|55|1|7|2010-05-10|\r\nC02|12345678000195|\r\nC|EMPRESA|\r\n"
                            "H|1|\r\nI|A1|PRODUTO|5102|\r\n";
    WriteFile(dir / "lote.tx2", tx2);
    for (const std::string& entrada : {tx2, dir / "lote.tx2"})
        EXPECT_NE(facade.ConvertToXml(entrada, "", lkTXTRec, pl_005a, false).find("<nNF>7</nNF>"), std::string::npos);
    const TRaised f = RaisedBy([&] { facade.ConvertToXml(tx2 + "I|A1|P|5102|9|\r\n", "", lkTXTRec, pl_005a, false); });
    EXPECT_EQ(f.ClassName, "EzebNFeConvTX2");
    EXPECT_TRUE(StartsStr("Não foi possível converter a Linha: [6] I|A1|P|5102|9|", f.Message)) << f.Message;
}

TEST_F(ConverterTest, XmlToDataSetGivesTheCallerANewComponent) {
    const std::string infNFe = GerarInfNFe(notas::Modelo55DoisItens(), pl_009k);
    // The result is a unique_ptr: the caller owns this component, unlike the one that the
    // Field=value converter lends.
    std::unique_ptr<TzebNFeDataSets> ds =
        facade.ConvertXmlToDataSet("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infNFe + "</NFe>", "",
                                   pl_009k, false);
    ASSERT_NE(ds, nullptr);
    // The note must survive the way through the datasets unchanged, character by character,
    // without the NFe element around it.
    EXPECT_EQ(ds->LoteNFe().Text(), infNFe + "\r\n");
    EXPECT_EQ(ds->XMLDicionario(), SourceDir() + "templates/vm60/Conversor/NFeDataSets.xml");
    // An unclosed element must raise. The class is left open; the check only asks that something
    // was raised.
    EXPECT_NE(RaisedBy([&] { facade.ConvertXmlToDataSet("<NFe>", "", pl_009k, false); }).ClassName, "");
}

TEST_F(ConverterTest, BlocksAndRandomNotesGoThroughTheBlockConverter) {
    // The block layout reads its dictionaries from "Templates" below the base directory;
    // the facade's folder, schema version and export switch play no part.
    TTempDir base{"base"};
    std::filesystem::create_directory_symlink(SourceDir() + "templates", base / "Templates");
    // The base directory is shared by the whole process. It is put back right after the
    // conversion, since other tests build expected paths from it.
    SetApplicationDir(base.Path());
    // This folder holds no dictionary, so the conversion can only succeed by reading those below
    // the base directory.
    facade.SetDiretorioTemplates(dir.Path());
    const std::string xml =
        facade.ConvertToXml(SourceDir() + "tests/e2e/data/nota400-blocos.txt", "4.00", lkTXTDic, pl_005a, true);
    SetApplicationDir("");
    // The comparison stops after the note number, 34 of the key's 44 digits.
    EXPECT_TRUE(StartsStr("<infNFe Id=\"NFe3524051234567800019555001000000001", xml)) << xml;
    EXPECT_NE(xml.find("\" versao=\"4.00\" >"), std::string::npos);
    // Random notes come from the facade's folder.
    facade.SetDiretorioTemplates(SourceDir() + "templates");
    // This call needs the facade's folder again, here the parent "templates" and not "vm60". The
    // notes are random, so only their number can be compared.
    EXPECT_EQ(TzebNFeXmlUtils::GetNumNotas(facade.GeraNFs_Random(2, "35", "11222333000181", "4.00")), 2);
}

}  // namespace
}  // namespace zeb::test
