// TX2 texts of layouts 4.00 and 3.10, written from the positions that the shipped
// dictionaries document (templates/NFeDataSets_v*_TX2.txt), read by the record reader:
// the notes it returns, signed, validate against the official schemas.
#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "platform/runtime/zebClasses.h"
#include "support/NFeAssinadaTestSupport.h"
#include "support/NFeDicionarioFixture.h"

namespace zeb::test {
namespace {

// Two items, a referenced key, two volumes with two seals each, the invoice with two
// instalments and two payments.
const std::vector<std::string> kNota400 = {
    "NOTAFISCAL|1|",
    "A|4.00||",
    "B|35|10203040|VENDA & CIA||55|1|1|2024-05-10T10:00:00-03:00||1|3550308|1|1||2|1|0|zeb 1.0|1|1|1|",
    "BA02|35240512345678000195550010000000011102030405|",
    "C02|12345678000195|",
    "C|EMPRESA TESTE LTDA||111222333444||||3|",
    "C05|RUA UM|100||CENTRO|3550308|SAO PAULO|SP|01001000|",
    "E02|11222333000181|",
    "E|CLIENTE & FILHOS SA|||9|",
    "E05|AV BRASIL|2000||JARDIM|3550308|SAO PAULO|SP|01402000|",
    "H|1|Primeiro item|",
    "I|P1|SEM GTIN|PRODUTO 1|84713012|||5102|UN|2.0000|10.00|20.00|SEM GTIN|UN|2.0000|10.00||||||1|",
    "N02|0|00|3|20.00|18.00|3.60|2.00|0.40|",
    "O|||||999|",
    "O07|50|1.00|",
    "O10|20.00|5.00|",
    "Q02|01|20.00|1.65|0.33|",
    "S02|01|20.00|7.60|1.52|",
    "H|2|",
    "I|P2|SEM GTIN|PRODUTO 2|84713012|||5102|UN|2.0000|10.00|20.00|SEM GTIN|UN|2.0000|10.00||||||1|",
    "N03|0|10|3|20.00|18.00|3.60|4|40.00||28.00|18.00|1.44|20.00|2.00|0.40|28.00|2.00|0.16|",
    "O|||||999|",
    "O07|50|1.00|",
    "O10|20.00|5.00|",
    "Q02|01|20.00|1.65|0.33|",
    "S02|01|20.00|7.60|1.52|",
    "W|",
    "W02|40.00|7.20|28.00|1.44|40.00|0.00|0.00|0.00|0.00|2.00|0.66|3.04|0.00|43.60|0.00|||||0.80|0.16|0.00|||||||0.00|",
    "X|9|",
    "X26|1|CAIXA|ZEB|1|10.000|11.000|",
    "X33|L1|",
    "X33|L2|",
    "X26|2|CAIXA|ZEB|2|5.000|6.000|",
    "X33|L3|",
    "X33|L4|",
    "Y02|001|43.60|0.00|43.60|",
    "Y07|001|2024-06-10|21.80|",
    "Y07|002|2024-07-10|21.80|",
    "YA|0|01||20.00|",
    "YA|1|15||23.60|",
    "Z||Pedido 10 & 11|",
};

// Two items (ICMS00 with IPI and the interstate sharing, ICMS60), a pick-up place, a
// carrier with its vehicle, volumes with seals and billing.
const std::vector<std::string> kNota310 = {
    "A|3.10||",
    "B|35|1234|Venda|0|55|1|77|2016-03-10T10:00:00-03:00||1|3550308|1|1||2|1|0|zeb 1|2|1|1|",
    "C02|12345678000195|",
    "C|Emitente Teste Ltda||111222333444||||3|",
    "C05|Rua A|1||Centro|3550308|Sao Paulo|SP|01001000|",
    "E03|12345678909|",
    "E|Cliente & Filhos|||9||c@d.br|",
    "E05|Rua C|3||Bairro|3304557|Rio de Janeiro|RJ|20010000|",
    "F||Rua B|2||Bairro|3550308|São Paulo|SP|",
    "H|1|",
    "I|A1||PRODUTO A1|84713012|||5102|UN|1.0000|100.00|100.00||UN|1.0000|100.00||||||1|",
    "N02|0|00|3|100.00|12.00|12.00|",
    "NA|100.00|2.00|20.00|12.00|40.00|2.00|3.20|4.80|",
    "O|||||999|",
    "O07|50|5.00|",
    "O10|100.00|5.00|",
    "Q02|01|100.00|1.65|1.65|",
    "S02|01|100.00|7.60|7.60|",
    "H|2|",
    "I|B2||PRODUTO B2|84713012|||5102|UN|1.0000|50.00|50.00||UN|1.0000|50.00||||||1|",
    "N08|0|60|50.00|9.00|",
    "Q04|04|",
    "S04|04|",
    "W02|100.00|12.00|0.00|0.00|150.00|0.00|0.00|0.00|0.00|5.00|1.65|7.60|0.00|155.00|0.00|2.00|3.20|4.80|",
    "X|0|",
    "X04|11222333000181|",
    "X03|Transportes|ISENTO|Rua D|SP|Campinas|",
    "X18|ABC1234|SP||",
    "X26|2|CAIXA||||10.000|",
    "X33|L1|",
    "X33|L2|",
    "X26|1|PACOTE|",
    "Y02|F1|155.00||155.00|",
    "Y07|001|2016-04-10|77.50|",
    "Y07|002|2016-04-10|77.50|",
};

// Takes each text the whole way: records, note, signature, schema. The schema checks form, not
// sums, so the amounts must be kept in step by hand when a line changes. In the 4.00 note 40.00 of
// goods, 1.44 of ICMS ST, 2.00 of IPI and 0.16 of FCP ST make 43.60, which is also the two
// instalments of 21.80 and the payments of 20.00 and 23.60.
TEST(RecToDsLayoutsTest, NotesWrittenFromTheDocumentedPositionsValidate) {
    struct TCaso {
        const char* Layout;
        // Refers to the vectors above, which live as long as the program, so the table copies no
        // text.
        const std::vector<std::string>& Linhas;
        // Version, dictionary and schema file belong together: a case that mixes layouts would
        // read positions of one and validate against another.
        TVersaoEsquema Versao;
        std::string Dicionario, Esquema;
        // Pieces that show where a value landed, not just that it is there. The one that runs from
        // seal L2 over the closing volume into the next shows that both seals stayed with the
        // first volume. In the 3.10 note 4.80 is the 60% left to the origin state: 100.00 at 20%
        // less 12% gives 8.00, of which 3.20 goes to the destination.
        std::vector<std::string> Contem;
    } casos[] = {
        {"4.00", kNota400, pl_009k, Dicionario400(), "nfe_v4.00.xsd",
         {"<natOp>VENDA &amp; CIA</natOp>", "<NFref><refNFe>35240512345678000195550010000000011102030405",
          "<infAdProd>Primeiro item</infAdProd>", "<ICMS10>", "<vFCPST>0.16</vFCPST>",
          "<lacres><nLacre>L1</nLacre></lacres><lacres><nLacre>L2</nLacre></lacres></vol><vol>",
          "<nLacre>L4</nLacre></lacres></vol></transp>",
          "<dup><nDup>002</nDup><dVenc>2024-07-10</dVenc>",
          "<detPag><indPag>0</indPag><tPag>01</tPag><vPag>20.00</vPag></detPag><detPag><indPag>1</indPag><tPag>15</tPag>",
          "<infCpl>Pedido 10 &amp; 11</infCpl>"}},
        {"3.10", kNota310, pl_008i2, SourceDir() + "templates/NFeDataSets_v3.10.xml", "nfe_v3.10.xsd",
         {"<indPag>0</indPag>", "<CPF>12345678909</CPF>", "<xMun>São Paulo</xMun>",
          "<vICMSUFRemet>4.80</vICMSUFRemet>", "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>50.00",
          "<veicTransp><placa>ABC1234</placa>",
          "<lacres><nLacre>L1</nLacre></lacres><lacres><nLacre>L2</nLacre></lacres></vol><vol>",
          "<dup><nDup>002</nDup>"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Layout);
        // A new reader for each layout, so no dictionary, version or error list passes from one
        // case to the next.
        TzebNFeRecToDs leitor;
        leitor.SetVersaoEsquema(c.Versao);
        leitor.SetXMLDicionario(c.Dicionario);
        // Joins the lines into one text. It is set after version and dictionary, and nothing is
        // read until ConverterXML is called.
        leitor.SetTXT(TextoTX2(c.Linhas));
        TStringList lote;
        // If a line fails, the message shows the reader's error list, which names every bad line,
        // while the exception describes the first.
        ASSERT_NO_THROW(lote.SetText(leitor.ConverterXML())) << leitor.ErrorList().Text();
        EXPECT_EQ(leitor.ErrorList().Count(), 0);
        // One line is one note. The assertion protects the lote[0] below, which needs at least one
        // line.
        ASSERT_EQ(lote.Count(), 1);
        // Looked for before signing, in the note exactly as the reader returned it. The pieces
        // hold "&amp;" where the records have a bare "&", since the reader does the escaping.
        for (const std::string& parte : c.Contem) EXPECT_NE(lote[0].find(parte), std::string::npos) << parte;
        // Signing comes last because any later change to the note would break its digest.
        const std::string nfe = AssinarNFe(lote[0]);
        EXPECT_TRUE(AssinaturaConfere(nfe));
        // The signed document is what gets validated, as the schema requires the signature
        // element. An empty string means no errors; otherwise the text lists them.
        EXPECT_EQ(ErrosDoEsquema(nfe, c.Esquema), "") << nfe;
    }
}

}  // namespace
}  // namespace zeb::test
