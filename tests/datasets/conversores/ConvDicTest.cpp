// Block text (header, details, footer) written into infNFe through the three dictionaries,
// and the random test notes of the shipped template.
#include <gtest/gtest.h>

#include <set>

#include "core/zebNFeException.h"
#include "datasets/conversores/zebNFeConvDic.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeFixtures.h"
#include "support/zebTestSupport.h"
#include "tests/core/NFeUtilsTest.h"

namespace zeb::test {
namespace {

// A key of 44 digits whose last is the modulus-11 check digit of the others.
bool ChaveConfere(const std::string& aChave) {
    // The size test comes first, so substr and index 43 are reached just for 44 characters, and
    // IsDigits keeps letters away from KeyCheckDigit. The key passes when its last digit equals
    // the one computed from the first 43.
    return aChave.size() == 44 && IsDigits(aChave) && KeyCheckDigit(aChave.substr(0, 43)) == aChave[43];
}

// The access keys of the infNFe elements of a text, in order.
std::vector<std::string> Chaves(const std::string& aXml) {
    std::vector<std::string> chaves;
    // Seven is the length of Id="NFe, so the copy starts at the first digit of the key. The 44
    // characters are taken unchecked; ChaveConfere is what judges them.
    for (size_t p = aXml.find("Id=\"NFe"); p != std::string::npos; p = aXml.find("Id=\"NFe", p + 1))
        chaves.push_back(aXml.substr(p + 7, 44));
    return chaves;
}

// The last line gets its CRLF too, so adding L{""} to a list puts one more empty line at the end
// of the file. The empty-line cases depend on this.
std::string Linhas(const std::vector<std::string>& aLinhas) {
    std::string texto;
    for (const std::string& l : aLinhas) texto += l + "\r\n";
    return texto;
}
using L = std::vector<std::string>;
// The left list is taken by value and extended, so shared lists such as nota and kRodape stay
// unchanged when tests join them.
L operator+(L a, const L& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kICMS = "??|orig|CST|/??|ICMS|";

// Small dictionaries that show each rule.
void GravarDicionarios(const std::string& aPasta, bool aComPIS = true) {
    // The folder name is joined without a separator, so aPasta must end in one.
    ForceDirectories(aPasta + "Conversor/");
    // A dictionary starts with its block letter, and the rows after it describe the data lines in
    // order. A name at both ends of a row is the element the line opens and closes; a "*" marks an
    // attribute, as in det nItem.
    WriteFile(aPasta + "Conversor/dicCabecalho.txt",
              Linhas({"C|", "infNFe Id*|", "ide|cUF|cNF|mod|serie|nNF|dhEmi|dEmi|tpEmis|cDV|ide|",
                      "emit|CNPJ|xNome|emit|", "dest|CNPJ|xNome|enderDest|xCpl|enderDest|dest|"}));
    L detalhe = {"D|", "det nItem*|", "prod|xProd|prod|", "imposto|ICMS|"};
    // Nine alternative rows stand here while an item brings one ICMS line, so the converter must
    // pass over the unused ones and go on at the PIS row. With aComPIS false there is no such row,
    // and conversion fails at the ICMS line.
    for (int i = 0; i < 9; ++i) detalhe.push_back(kICMS);
    if (aComPIS) detalhe.push_back("PIS|CST|PIS|");
    detalhe.push_back("imposto|det|");
    WriteFile(aPasta + "Conversor/dicDetalhe.txt", Linhas(detalhe));
    WriteFile(aPasta + "Conversor/dicRodape.txt", Linhas({"R|", "infAdic|infCpl|infAdic|", "infNFe|"}));
}

L Cabecalho(const std::string& aNumero, const std::string& aCNPJ = "12345678000195",
            const std::string& aCpl = "") {
    // The fields follow dicCabecalho: in ide the empty one after dhEmi is dEmi, which leaves no
    // element, and the last is cDV, which comes out filled with the key's check digit. The "x"
    // holds the place of the Id that the key takes.
    return {"C|", "x|", "ide|35|10203040|55|1|" + aNumero + "|2024-05-10T10:00:00-03:00||1||/ide|",
            "emit|" + aCNPJ + "|EMPRESA|/emit|", "dest|11222333000181|CLIENTE|enderDest|" + aCpl + "|/enderDest|/dest|"};
}
L Detalhe(const std::string& aItem, const std::string& aProduto = "PRODUTO", const std::string& aIcms = "ICMS00") {
    // ICMS is still open at the end of the imposto line; the variant line closes itself and then
    // ICMS, and the last line closes imposto and det.
    return {"D|", aItem + "|", "prod|" + aProduto + "|/prod|", "imposto|ICMS|", aIcms + "|0|00|/" + aIcms + "|/ICMS|",
            "PIS|01|/PIS|", "/imposto|/det|"};
}
const L kRodape = {"R|", "infAdic|OBS|/infAdic|", "/infNFe|"};

class ConvDicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dictionaries are written anew for each test, so a test may overwrite or delete them
        // without touching the others.
        GravarDicionarios(dir.Path());
        conversor.SetDiretorioTemplates(dir.Path());
    }
    std::string Converter(const L& aLinhas) {
        // Repeated calls in one test overwrite the same file and share one converter, so they also
        // show that nothing of an earlier conversion, even a failed one, leaks into the next.
        WriteFile(dir / "notas.txt", Linhas(aLinhas));
        conversor.SetArquivo(dir / "notas.txt");
        return conversor.Converter(false, "4.00");
    }
    TTempDir dir;
    TzebNFeConvDic conversor;
};

TEST_F(ConvDicTest, BlocksBecomeTheNoteWithItsKey) {
    const std::string xml = Converter(Cabecalho("7") + Detalhe("1", "<b>&") + Detalhe("2") + kRodape);
    const std::vector<std::string> chaves = Chaves(xml);
    ASSERT_EQ(chaves.size(), 1u);
    EXPECT_TRUE(ChaveConfere(chaves[0])) << chaves[0];
    // 35 is the cUF of the ide line; 24 and 05 are the year and month of 2024-05-10.
    EXPECT_EQ(chaves[0].substr(0, 6), "352405");
    EXPECT_EQ(chaves[0].substr(6, 14), "12345678000195");  // the issuer's, not the recipient's
    EXPECT_EQ(chaves[0].substr(34, 1), "1");
    // The whole text is compared, which also fixes the treatment of empty input: the value dEmi
    // disappears, while the group enderDest stays as an empty pair of tags.
    EXPECT_EQ(xml,
              "<infNFe Id=\"NFe" + chaves[0] + "\" versao=\"4.00\" ><ide><cUF>35</cUF><cNF>10203040</cNF>"
              "<mod>55</mod><serie>1</serie><nNF>7</nNF><dhEmi>2024-05-10T10:00:00-03:00</dhEmi><tpEmis>1</tpEmis>"
              "<cDV>" + chaves[0].substr(43) + "</cDV></ide><emit><CNPJ>12345678000195</CNPJ><xNome>EMPRESA</xNome></emit>"
              "<dest><CNPJ>11222333000181</CNPJ><xNome>CLIENTE</xNome><enderDest></enderDest></dest>"
              "<det nItem=\"1\"><prod><xProd>&lt;b&gt;&amp;</xProd></prod><imposto><ICMS><ICMS00><orig>0</orig>"
              "<CST>00</CST></ICMS00></ICMS><PIS><CST>01</CST></PIS></imposto></det>"
              "<det nItem=\"2\"><prod><xProd>PRODUTO</xProd></prod><imposto><ICMS><ICMS00><orig>0</orig>"
              "<CST>00</CST></ICMS00></ICMS><PIS><CST>01</CST></PIS></imposto></det>"
              "<infAdic><infCpl>OBS</infCpl></infAdic></infNFe>");
}

TEST_F(ConvDicTest, EachNoteOfAFileGetsItsOwnKeyAndDataKeepsItsAsterisks) {
    // An asterisk is a marker in a dictionary but plain text in data, so "SALA ***" must come out
    // untouched. The second note uses another issuer and ICMS variant to show that neither is kept
    // from the first.
    const std::string xml = Converter(Cabecalho("7", "12345678000195", "SALA ***") + Detalhe("1") + kRodape +
                                      Cabecalho("8", "11444777000161") + Detalhe("1", "ICMS90", "ICMS90") + kRodape);
    const std::vector<std::string> chaves = Chaves(xml);
    ASSERT_EQ(chaves.size(), 2u);
    for (const std::string& c : chaves) EXPECT_TRUE(ChaveConfere(c)) << c;
    // Positions 6 to 19 hold the issuer's CNPJ and 25 to 33 the note number padded to nine digits,
    // so 7 becomes 000000007.
    EXPECT_EQ(chaves[0].substr(6, 14) + chaves[0].substr(25, 9), "12345678000195000000007");
    EXPECT_EQ(chaves[1].substr(6, 14) + chaves[1].substr(25, 9), "11444777000161000000008");
    // Joining the second key's check digit to the second issuer proves that this cDV was written
    // into its own note, not into the first.
    EXPECT_NE(xml.find("<cDV>" + chaves[1].substr(43) + "</cDV></ide><emit><CNPJ>11444777000161"), std::string::npos);
    EXPECT_NE(xml.find("<xCpl>SALA ***</xCpl>"), std::string::npos);
    EXPECT_NE(xml.find("<ICMS90><orig>0</orig><CST>00</CST></ICMS90></ICMS><PIS>"), std::string::npos);
    // The emission type and a plain issue date are captured as well.
    const L contingencia = {"C|", "x|", "ide|35|1|55|1|9||2024-06-01|9||/ide|", "emit|12345678000195|E|/emit|"};
    // Here dhEmi is empty, dEmi is 2024-06-01 and tpEmis is 9, so the key has 2406 at positions 2
    // to 5 and 9 at position 34.
    const std::string chave = Chaves(Converter(contingencia + Detalhe("1") + kRodape))[0];
    EXPECT_EQ(chave.substr(2, 4) + chave.substr(34, 1), "24069");
}

TEST_F(ConvDicTest, BlockOrderLinesAndDictionaries) {
    // The note has 15 lines: five of header, seven of detail and three of footer. The line numbers
    // in the messages count from 1 over the whole file, hence 16 for a line added at the end.
    const L nota = Cabecalho("7") + Detalhe("1") + kRodape;
    struct TCaso {
        const char* Caso;
        L Linhas;
        std::string Mensagem;  // "": converts
    } casos[] = {
        {"a data line first", L{"ide|35|/ide|"} + nota,
         "Arquivo TXT inválido. Não foi possível identificar início de Bloco (C/D/R)."},
        {"a detail block first", Detalhe("1") + nota, "O Arquivo deve ser iniciado com cabecalho - C."},
        {"an empty line first", L{""} + nota, "Não é permitido iniciar Linha sem Caracter válido."},
        {"one empty line after the footer", nota + L{""}, ""},
        {"two empty lines after the footer", nota + L{"", ""}, "Não é permitido iniciar Linha sem Caracter válido."},
        {"an empty line in the header", L{"C|", "x|", ""} + Detalhe("1") + kRodape,
         "O Cabecalho deve possuir pelo menos um registro de detalhe - D."},
        {"a footer right after the header", Cabecalho("7") + kRodape,
         "O Cabecalho deve possuir pelo menos um registro de detalhe - D."},
        {"a header after a detail", Cabecalho("7") + Detalhe("1") + nota,
         "A NF: 7 não foi finalizada com o registro de Rodape - R"},
        {"the file ends after a detail block", Cabecalho("7") + Detalhe("1"), ""},
        {"one \"|\" too many", Cabecalho("7") + L{"D|", "1||"} + kRodape,
         "1||\rPossui 2.\rQuando deveria ter: 1"},
        {"a data line past its dictionary", nota + L{"a|"},
         "Linha 16 do arquivo além do dicionário do bloco, que descreve 2 linhas: a|"},
        {"a tag that is no XML name", Cabecalho("7") + L{"D|", "1|", "prod|x|/prod|", "imposto|ICMS|", "ICMS00 x|0|00|/ICMS00|/ICMS|"},
         "Linha 10 do arquivo: \"ICMS00 x\" não é um nome de elemento XML."},
        {"a closing tag that is no XML name", Cabecalho("7") + L{"D|", "1|", "prod|x|/pr<od|"},
         "Linha 8 do arquivo: \"/pr<od\" não é um nome de elemento XML."},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        // RaisedBy gives an empty message and class name when nothing is raised, so cases that
        // convert and cases that fail share the same two checks.
        const TRaised f = RaisedBy([&] { Converter(c.Linhas); });
        EXPECT_EQ(f.Message, c.Mensagem);
        EXPECT_EQ(f.ClassName, c.Mensagem.empty() ? "" : "EzebNFeCheckTXT");
    }
    // A "??" value "x y" is refused under the variant's name too.
    EXPECT_EQ(RaisedBy([&] { Converter(Cabecalho("7") + L{"D|", "1|", "prod|x|/prod|", "imposto|ICMS|",
                                                          "ICMS00|0|00|x y|/ICMS|"}); }).Message,
              "Linha 10 do arquivo: \"x y\" não é um nome de elemento XML.");

    // The fixture's Converter would write notas.txt and select it, so the missing file is set on
    // the converter directly.
    conversor.SetArquivo(dir / "nenhum.txt");
    EXPECT_EQ(RaisedBy([&] { conversor.Converter(false, "4.00"); }).Message,
              "Arquivo a converter não encontrado: " + dir / "nenhum.txt");
    GravarDicionarios(dir.Path(), false);
    EXPECT_EQ(RaisedBy([&] { Converter(nota); }).Message,
              "Linha 10 do arquivo: o dicionário do detalhe não tem a linha \"PIS\" que segue o ICMS.");
    DeleteFile(dir / "Conversor/dicDetalhe.txt");
    EXPECT_EQ(RaisedBy([&] { Converter(nota); }).Message, "Não foi possível carregar o dicionário para o layout D|");
    // The folder is given without a final separator and read back with one.
    conversor.SetDiretorioTemplates(dir / "outro");
    EXPECT_EQ(conversor.DiretorioTemplates(), dir / "outro/");
}

TEST_F(ConvDicTest, ACp1252FileIsReadAsSuch) {
    // The literal is split because C and A are hexadecimal digits and would be taken into the \xDA
    // escape. The bytes C7 DA are not valid UTF-8, so they can be read as text just in a
    // single-byte code page.
    WriteFile(dir / "notas.txt", Linhas(Cabecalho("7") + Detalhe("1", "A\xC7\xDA" "CAR") + kRodape));
    conversor.SetArquivo(dir / "notas.txt");
    EXPECT_NE(conversor.Converter(false, "4.00").find("<xProd>AÇÚCAR</xProd>"), std::string::npos);
}

TEST(ConvDic, RandomNotesOfTheShippedTemplate) {
    TzebNFeConvDic conversor;
    conversor.SetDiretorioTemplates(SourceDir() + "templates");
    const std::string xml = conversor.GeraNFs_Random(3, "35", "11222333000181", "4.00");
    // The numbers are random, so the checks below test relations between key and note instead of
    // fixed text.
    const std::vector<std::string> chaves = Chaves(xml);
    ASSERT_EQ(chaves.size(), 3u) << xml;
    std::set<std::string> numeros;
    for (const std::string& c : chaves) {
        EXPECT_TRUE(ChaveConfere(c)) << c;
        EXPECT_EQ(c.substr(0, 2) + c.substr(6, 14), "3511222333000181");
        EXPECT_GT(std::stoi(c.substr(25, 9)), 0);
        numeros.insert(c.substr(25, 9));
        // The key pads the number to nine digits while nNF has no leading zeros; stoi drops them
        // before the search.
        EXPECT_NE(xml.find("<nNF>" + IntToStr(std::stoi(c.substr(25, 9))) + "</nNF>"), std::string::npos);
    }
    // A set drops duplicates, so three entries mean three different note numbers.
    EXPECT_EQ(numeros.size(), 3u);
    // The spaces that end these three messages are part of the expected text.
    EXPECT_EQ(RaisedBy([&] { conversor.GeraNFs_Random(0, "35", "11222333000181", "4.00"); }).Message,
              "Quantidade de Nfs Inválido ");
    EXPECT_EQ(RaisedBy([&] { conversor.GeraNFs_Random(1, "X", "11222333000181", "4.00"); }).Message,
              "Valor para UF inválido. ");
    EXPECT_EQ(RaisedBy([&] { conversor.GeraNFs_Random(1, "35", "1122233300018", "4.00"); }).Message,
              "CNPJ deve conter 14 dígitos. ");
}

}  // namespace
}  // namespace zeb::test
