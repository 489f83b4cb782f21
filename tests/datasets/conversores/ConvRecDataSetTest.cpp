// The fixed-position TX2 reader of layout 2.00, and its agreement with the reader that
// takes the positions from the dictionary.
#include <gtest/gtest.h>

#include "core/zebNFeException.h"
#include "datasets/conversores/zebNFeConvRecDataSet.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebStrUtils.h"
#include "support/NFeDicionarioFixture.h"
#include "support/NFeLayoutDictionary.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

using L = std::vector<std::string>;

// The left list is a copy, so a header kept in a variable can be joined to several texts without
// changing.
L operator+(L a, const L& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A layout 2.00 note: header, one plain item and the totals.
L Cabecalho(const std::string& aNumero) {
    // The record A opens a note and its records follow in layout order. The names carry a raw "&",
    // "<" and ">", so notes built from this header also pass through the XML escaping.
    return {"A|2.00||",
            "B|35|1234|VENDA & CIA|0|55|1|" + aNumero + "|2010-05-10|2010-05-11|1|3550308|1|1||2|1|0|zeb 1|",
            "C|EMPRESA <TESTE> LTDA|FANTASIA|111222333444|||",
            "C02|12345678000195|",
            "C05|RUA UM|100||CENTRO|3550308|SAO PAULO|SP|01001000|1058|BRASIL||",
            "E|CLIENTE & FILHOS SA|ISENTO||",
            "E02|11222333000181|",
            "E05|AV BRASIL|2000||JARDIM|3550308|SAO PAULO|SP|01402000|1058|BRASIL||"};
}

L ItemSimples(const std::string& aNumero) {
    // One unit at 10.00 gives a base of 10.00, and 18.00 per cent of it is the 1.80 of N02. The
    // item number also enters the product code and description, so items can be told apart in the
    // output.
    return {"H|" + aNumero + "|",
            "I|P" + aNumero + "||PRODUTO " + aNumero + "|84713012|||5102|UN|1.0000|10.00|10.00||UN|1.0000|10.00||||",
            "N|", "N02|0|00|3|10.00|18.00|1.80|", "Q|", "Q04|07|", "S|", "S04|07|"};
}

L Totais() {
    // These totals repeat the base 10.00 and the tax 1.80 of a single ItemSimples; a note with
    // other amounts needs its own W02.
    return {"W|", "W02|10.00|1.80|0.00|0.00|10.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|10.00|", "X|9|"};
}

class ConvRecDataSetTest : public ::testing::Test {
protected:
    // The note read into a document of its own, which passes to the test.
    std::unique_ptr<TzebNFeDataSets> Ler(TzebNFeConvRecDataSet& aLeitor, const L& aLinhas) {
        aLeitor.SetTXT(TextoTX2(aLinhas));
        // The pointer goes in empty and the reader fills it with its own document. From then on
        // the caller owns it, and zebNFeDataset() of the reader is null until another text is
        // read.
        std::unique_ptr<TzebNFeDataSets> ds;
        aLeitor.Converter(ds);
        return ds;
    }
    static void Preparar(TzebNFeConvRecDataSet& aLeitor, TVersaoEsquema aVersao = pl_006s) {
        // The schema version and the dictionary are set apart and must fit each other: the
        // versions used with this helper are read with the 2.00 dictionary.
        aLeitor.SetVersaoEsquema(aVersao);
        aLeitor.SetXMLDicionario(DicionarioDoLayout("2.00"));
    }
};

TEST_F(ConvRecDataSetTest, RecordsAsTheLayoutReadsThem) {
    TzebNFeConvRecDataSet leitor;
    Preparar(leitor);
    // Kept in a variable so that the lower-case case can drop its first line, the record A, and
    // put "a" in its place.
    const L cabecalho = Cabecalho("1");
    struct TCaso {
        const char* Caso;
        L Linhas;
        std::vector<std::string> Contem, NaoContem;
    } casos[] = {
        {"an unknown id and an id before its group are skipped",
         L{"C02|99999999000199|"} + Cabecalho("1") + L{"Q99|x|"} + ItemSimples("1") + Totais(),
         {"<CNPJ>12345678000195</CNPJ>"}, {"99999999000199"}},
        {"ids in lower case", L{"a|2.00||"} + L(cabecalho.begin() + 1, cabecalho.end()) +
                                  L{"h|1|", "i|P1||MINUSCULAS|84713012|||5102|UN|1.0000|10.00|10.00||UN|1.0000|10.00||||",
                                    "n|", "n02|0|00|3|10.00|18.00|1.80|", "q|", "q04|07|", "s|", "s04|07|"} + Totais(),
         {"<xProd>MINUSCULAS</xProd>"}, {}},
        {"values neither trimmed nor escaped by the reader", Cabecalho("1") + L{"Z| fisco |"} + ItemSimples("1") + Totais(),
         {"<xNome>EMPRESA &lt;TESTE&gt; LTDA</xNome>", "<infAdFisco> fisco </infAdFisco>"}, {}},
    };
    // One reader serves the three cases, so each SetTXT must start clean. The escaped name in the
    // last case has &lt; and not &amp;lt;, which shows that the text is escaped once, after the
    // reader has passed it on raw.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        leitor.SetTXT(TextoTX2(c.Linhas));
        const std::string lote = leitor.ConverterXML();
        for (const std::string& s : c.Contem) EXPECT_NE(lote.find(s), std::string::npos) << s << "\n" << lote;
        for (const std::string& s : c.NaoContem) EXPECT_EQ(lote.find(s), std::string::npos) << s;
    }
    // With no lines left the result is an empty string and no exception, unlike a text that has
    // lines but no record A.
    EXPECT_EQ(leitor.ConverterXML(), "");  // the lines are consumed

    // The issue date goes to the dh fields under pl_008a only, on a dictionary holding both.
    TTempDir dir;
    const std::string pequeno = GravarNFeDicionarioPequeno(dir.Path());
    // The two versions read the same dictionary, so the choice between the dh and the d fields can
    // come from the version alone.
    for (const TVersaoEsquema versao : {pl_008a, pl_008b}) {
        SCOPED_TRACE(versao);
        const bool dh = versao == pl_008a;
        const std::string emissao = dh ? "2016-03-10T10:00:00-03:00" : "2016-03-10";
        TzebNFeConvRecDataSet datas;
        datas.SetVersaoEsquema(versao);
        datas.SetXMLDicionario(pequeno);
        // Counts the runs of the handler; without it the checks inside could be skipped and the
        // test would still pass.
        int vistas = 0;
        datas.BeforeSalvar = [&](TzebNFeConvRecDataSet& r) {
            ++vistas;
            TzebNFeDataSets& ds = *r.zebNFeDataset();
            EXPECT_EQ(ds.Campo(dh ? "dhEmi_B09" : "dEmi_B09").AsString(), emissao);
            EXPECT_EQ(ds.Campo(dh ? "dhSaiEnt_B10" : "dSaiEnt_B10").AsString(), "2016-03-11");
            // The field of the other version must stay empty, so a reader that filled both would
            // fail here.
            EXPECT_EQ(ds.Campo(dh ? "dEmi_B09" : "dhEmi_B09").AsString(), "");
        };
        // BeforeSalvar does not fire for the last note of a text. The second record A ends the
        // first note and so makes the handler run on it.
        datas.SetTXT(TextoTX2({"A|3.10||", "B|35|1234|VENDA|0|55|1|7|" + emissao + "|2016-03-11|", "A|3.10||"}));
        std::unique_ptr<TzebNFeDataSets> ds;
        try {
            datas.Converter(ds);
        } catch (const Exception& e) {
            // the second, empty note may not save: the first one was checked before it
            if (vistas == 0) ADD_FAILURE() << e.Message();
        }
        EXPECT_EQ(vistas, 1);
    }
}

TEST_F(ConvRecDataSetTest, TheFourEventsFireAroundTheSecondNoteOnly) {
    TzebNFeConvRecDataSet leitor;
    Preparar(leitor);
    std::vector<std::string> vistos;
    // Makes one handler per event name. It keeps the literal's pointer by value and the list by
    // reference, and logs how many notes the batch holds at that moment, so the order of saving
    // can be read from the log.
    const auto evento = [&](const char* aNome) {
        return [&vistos, aNome](TzebNFeConvRecDataSet& r) {
            vistos.push_back(std::string(aNome) + " " + IntToStr(r.zebNFeDataset()->LoteNFe().Count()));
        };
    };
    leitor.BeforeIncluir = evento("BeforeIncluir");
    leitor.AfterIncluir = evento("AfterIncluir");
    leitor.BeforeSalvar = evento("BeforeSalvar");
    leitor.AfterSalvar = evento("AfterSalvar");
    const L nota1 = Cabecalho("1") + ItemSimples("1") + Totais();
    const L nota2 = Cabecalho("2") + ItemSimples("1") + Totais();
    const std::unique_ptr<TzebNFeDataSets> ds = Ler(leitor, nota1 + nota2);
    // The first note fires the four events, and its saving raises the count from 0 to 1 between
    // BeforeSalvar and AfterSalvar. The second fires the two Incluir events at count 1 and is
    // saved at the end of the text without the Salvar ones.
    EXPECT_EQ(vistos, (L{"BeforeIncluir 0", "AfterIncluir 0", "BeforeSalvar 0", "AfterSalvar 1",
                         "BeforeIncluir 1", "AfterIncluir 1"}));
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->LoteNFe().Count(), 2);  // the last note saved without events
    EXPECT_EQ(leitor.zebNFeDataset(), nullptr);  // handed to the caller
}

TEST_F(ConvRecDataSetTest, SettingsAndBadInput) {
    TzebNFeConvRecDataSet leitor;
    Preparar(leitor);
    // A path that names no file is ignored without an exception, and the dictionary set before
    // stays in force.
    leitor.SetXMLDicionario("/nao/existe/NFeDataSets.xml");
    EXPECT_EQ(leitor.XMLDicionario(), DicionarioDoLayout("2.00"));

    try {
        // The empty text is refused by SetTXT itself, before any conversion starts.
        leitor.SetTXT("");
        ADD_FAILURE() << "accepted an empty text";
    } catch (const EzebNFeDataSetException& e) {
        EXPECT_EQ(e.Message(), "Conteúdo a ser convertido é inválido.");
    }
    // A text without a record "A": a file name that names no file is read as the text.
    leitor.SetTXT("/nao/existe/notas.tx2");
    try {
        leitor.ConverterXML();
        ADD_FAILURE() << "converted";
    } catch (const EzebNFeConvTX2& e) {
        EXPECT_EQ(e.Message(), "O texto não tem nenhuma nota: falta o registro A.");
    }

    // A value one character too long names its line and field; its note is left out.
    const L linhas = Cabecalho("1") + ItemSimples("1") + Totais() + Cabecalho("2") +
                     L{"Z||" + std::string(5001, 'x') + "|"} + ItemSimples("1");
    leitor.SetTXT(TextoTX2(linhas));
    try {
        leitor.ConverterXML();
        ADD_FAILURE() << "converted";
    } catch (const EzebNFeConvTX2& e) {
        // rfind with start 0 can match at the beginning alone, so this tests the prefix; the
        // message goes on with the long value itself.
        EXPECT_EQ(e.Message().rfind("Não foi possível converter a Linha: [27] Z||", 0), 0u) << e.Message();
        EXPECT_NE(e.Message().find("\rErro: Registro Z, posição 3 (infCpl_Z03): o valor tem 5001 caracteres e o campo admite 5000"),
                  std::string::npos) << e.Message();
    }
    // After a failure the reader keeps its document. The first note was saved when the second
    // record A was met, and the broken one is dropped, which leaves the dataset out of insert and
    // edit mode.
    ASSERT_NE(leitor.zebNFeDataset(), nullptr);
    ASSERT_EQ(leitor.zebNFeDataset()->LoteNFe().Count(), 1);
    EXPECT_NE(leitor.zebNFeDataset()->LoteNFe()[0].find("<nNF>1</nNF>"), std::string::npos);
    EXPECT_EQ(leitor.zebNFeDataset()->State(), dsBrowse);
    // The rest of the failed text is not taken up again: the item after the bad line gives no
    // output.
    EXPECT_EQ(leitor.ConverterXML(), "");

    // A file is read by its byte-order mark, else as UTF-8, else as cp1252.
    TTempDir dir;
    // The literal is split because the c and a of "car" are hexadecimal digits and would extend
    // the escape. E7 followed by FA is not valid UTF-8 and the file has no mark, so the reader
    // falls back to cp1252.
    WriteFile(dir / "nota.tx2", TextoTX2(Cabecalho("1") + L{"H|1|", "I|P1||A\xE7\xFA" "car|84713012|||5102|UN|1.0000|10.00|10.00||UN|1.0000|10.00||||"} + Totais()));
    leitor.SetTXT(dir / "nota.tx2");
    // TXT() gives back the path as it was set, not the contents of the file.
    EXPECT_EQ(leitor.TXT(), dir / "nota.tx2");
    EXPECT_NE(leitor.ConverterXML().find("<xProd>Açúcar</xProd>"), std::string::npos);
}

// A host sees each line that no handler reads; one that keeps the line does not stall the
// reader.
class TLeitorComDesconhecidas : public TzebNFeConvRecDataSet {
public:
    // Chooses whether the handler removes the line it is given or leaves that to the reader.
    bool Apagar = true;
    L Vistas;

protected:
    // Runs while the unknown line is still the current one, so ApagarLinha removes that line. It
    // is recorded first, and so appears in Vistas in both modes.
    void DoOnUnknowGroup(const std::string& aLinha) override {
        Vistas.push_back(aLinha);
        if (Apagar) ApagarLinha();
    }
};

TEST_F(ConvRecDataSetTest, UnknownLinesReachTheHost) {
    for (const bool apagar : {true, false}) {
        SCOPED_TRACE(apagar);
        TLeitorComDesconhecidas leitor;
        Preparar(leitor);
        leitor.Apagar = apagar;
        // Q99 and C99 have known letters but no handler of their own. Each must be seen once, in
        // text order, whether or not the host removes it; a reader that waited for the host would
        // report the same line again or never end.
        leitor.SetTXT(TextoTX2(Cabecalho("1") + L{"Q99|x|", "C99|y|"} + ItemSimples("1") + Totais()));
        EXPECT_NE(leitor.ConverterXML().find("<nNF>1</nNF>"), std::string::npos);
        EXPECT_EQ(leitor.Vistas, (L{"Q99|x|", "C99|y|"}));
    }
}

// What the reader opens itself: every volume, declaration, reference and observation is
// a record of its own, under its own parent.
TEST_F(ConvRecDataSetTest, RepeatedRecordsComeOutWholeUnderTheirParents) {
    TzebNFeConvRecDataSet leitor;
    Preparar(leitor);
    const L cabecalho = Cabecalho("1");
    // The references B13 must follow their record B, so A and B are written here and the shared
    // header is used from its third line on. Each parent kind, I18 and X26, comes twice with
    // children of its own, which would expose a child hung under the wrong parent.
    const L linhas =
        L{"A|2.00||", "B|35|1234|VENDA|0|55|1|1|2010-05-10||1|3550308|1|1||2|1|0|zeb 1|",
          "B13|35100512345678000195550010000000011000000011|", "B13|35100512345678000195550010000000021000000021|"} +
        L(cabecalho.begin() + 2, cabecalho.end()) +
        L{"H|1|", "I|P1||IMPORTADO|84713012|||5102|UN|1.0000|10.00|10.00||UN|1.0000|10.00||||",
          "I18|DI-1|2010-04-01|SANTOS|SP|2010-04-02|EXP1|", "I25|1|1|FAB1|0.00|", "I25|2|2|FAB2|0.00|",
          "I18|DI-2|2010-04-03|PARANAGUA|PR|2010-04-04|EXP2|", "I25|3|1|FAB3|0.00|", "I25|4|2|FAB4|0.00|",
          "N|", "N02|0|00|3|10.00|18.00|1.80|", "Q|", "Q04|07|", "S|", "S04|07|"} +
        Totais() +
        L{"X26|1|CAIXA|||10.000|11.000|", "X33|L1|", "X33|L2|", "X26|2|PACOTE|||5.000|6.000|", "X33|L3|", "X33|L4|",
          "Z|FISCO|COMPLEMENTO|", "Z04|C1|T1|", "Z04|C2|T2|", "Z07|F1|U1|", "Z07|F2|U2|", "Z10|P1|0|", "Z10|P2|1|"};
    leitor.SetTXT(TextoTX2(linhas));
    const std::string lote = leitor.ConverterXML();
    // Each entry is one unbroken piece of XML, and the joins matter most:
    // "</adi></DI><DI><nDI>DI-2</nDI>" can be found just when the first declaration is closed
    // after its second addition and nothing stands between the two. Likewise L1 and L2 must close
    // inside the first volume.
    for (const char* parte :
         {"<NFref><refNFe>35100512345678000195550010000000011000000011</refNFe></NFref>"
          "<NFref><refNFe>35100512345678000195550010000000021000000021</refNFe></NFref>",
          "<DI><nDI>DI-1</nDI><dDI>2010-04-01</dDI><xLocDesemb>SANTOS</xLocDesemb><UFDesemb>SP</UFDesemb>"
          "<dDesemb>2010-04-02</dDesemb><cExportador>EXP1</cExportador><adi><nAdicao>1</nAdicao>",
          "<nAdicao>2</nAdicao><nSeqAdic>2</nSeqAdic><cFabricante>FAB2</cFabricante><vDescDI>0.00</vDescDI></adi></DI>"
          "<DI><nDI>DI-2</nDI>",
          "<cFabricante>FAB4</cFabricante><vDescDI>0.00</vDescDI></adi></DI>",
          "<vol><qVol>1</qVol><esp>CAIXA</esp><pesoL>10.000</pesoL><pesoB>11.000</pesoB>"
          "<lacres><nLacre>L1</nLacre></lacres><lacres><nLacre>L2</nLacre></lacres></vol>"
          "<vol><qVol>2</qVol><esp>PACOTE</esp><pesoL>5.000</pesoL><pesoB>6.000</pesoB>"
          "<lacres><nLacre>L3</nLacre></lacres><lacres><nLacre>L4</nLacre></lacres></vol>",
          "<obsCont xCampo=\"C1\"><xTexto>T1</xTexto></obsCont><obsCont xCampo=\"C2\"><xTexto>T2</xTexto></obsCont>"
          "<obsFisco xCampo=\"F1\"><xTexto>U1</xTexto></obsFisco><obsFisco xCampo=\"F2\"><xTexto>U2</xTexto></obsFisco>"
          "<procRef><nProc>P1</nProc><indProc>0</indProc></procRef><procRef><nProc>P2</nProc>"})
        EXPECT_NE(lote.find(parte), std::string::npos) << parte << "\n" << lote;
}

// Both readers on one text, only positions that the fixed reader reads: the same batch.
TEST_F(ConvRecDataSetTest, BothReadersGiveTheSameBatch) {
    // The three items bring different records: an import with two declarations, a fuel and a
    // vehicle. The totals follow from them: 20.00 + 30.00 + 50000.00 = 50050.00 of products, 20.00
    // + 50000.00 = 50020.00 of base and 3.60 + 6000.00 = 6003.60 of tax. A changed item needs its
    // totals changed as well.
    const L nota1 =
        L{"NOTAFISCAL|2|",
          "A|2.00||",
          "B|35|1234|VENDA & CIA|0|55|1|1|2010-05-10|2010-05-11|1|3550308|1|1||2|1|0|zeb 1|",
          "B13|35100512345678000195550010000000011000000011|",
          "B14|35|1004|12345678000195|01|1|77|",
          "C|EMPRESA & FILHOS LTDA|FANTASIA|111222333444||||",
          "C02|12345678000195|",
          "C05|RUA UM|100|SALA 1|CENTRO|3550308|SAO PAULO|SP|01001000|1058|BRASIL|1133334444|",
          "E|CLIENTE & CIA SA|ISENTO||",
          "E02|11222333000181|",
          "E05|AV BRASIL|2000||JARDIM|3550308|SAO PAULO|SP|01402000|1058|BRASIL||",
          "F|99888777000166|RUA DA RETIRADA|10||BAIRRO|3550308|SAO PAULO|SP|",
          "H|1|Item & detalhe|",
          "I|P1|7891234567895|PRODUTO & CIA|84713012|||5102|UN|2.0000|10.00|20.00|7891234567895|UN|2.0000|10.00|1.00|0.50|0.10|",
          "I18|DI-1|2010-04-01|SANTOS|SP|2010-04-02|EXP1|", "I25|1|1|FAB1|0.00|", "I25|2|2|FAB2|0.00|",
          "I18|DI-2|2010-04-03|PARANAGUA|PR|2010-04-04|EXP2|", "I25|3|1|FAB3|0.00|",
          "N|",
          "N02|0|00|3|20.00|18.00|3.60|",
          "O|||||999|", "O07|50|1.00|", "O10|20.00|5.00|",
          "Q|", "Q02|01|20.00|1.65|0.33|",
          "S|", "S02|01|20.00|7.60|1.52|",
          "H|2|",
          "I|P2||GASOLINA|27101259|||5656|L|10.0000|3.00|30.00||L|10.0000|3.00||||",
          "L01|320102001||20.0000|",
          "L105|10.0000|0.1000|1.00|",
          "N|", "N06|0|41|",
          "Q|", "Q04|04|", "S|", "S04|04|",
          "H|3|",
          "I|P3||AUTOMOVEL|87032310|||5102|UN|1.0000|50000.00|50000.00||UN|1.0000|50000.00||||",
          "J|1|9BWZZZ377VT004251|1|PRATA|100|1600|1000.0000|1100.0000|123456|1|MOTOR1|1500.0000|2500||2010|2010|M|6|1|N|1|123456|",
          "N|", "N02|0|00|3|50000.00|12.00|6000.00|",
          "Q|", "Q04|07|", "S|", "S04|07|",
          "W|",
          "W02|50020.00|6003.60|0.00|0.00|50050.00|1.00|0.50|0.10|0.00|1.00|0.33|1.52|0.00|50051.40|",
          "X|0|",
          "X03|TRANSPORTES & CIA|ISENTO|RUA D|SP|CAMPINAS|",
          "X04|11222333000181|",
          "X18|ABC1234|SP|RNTC1|",
          "X22|DEF5678|SP|RNTC2|",
          "X26|1|CAIXA|ZEB|1|10.000|11.000|", "X33|L1|", "X33|L2|",
          "X26|2|PACOTE|ZEB|2|5.000|6.000|", "X33|L3|",
          "Y|",
          "Y02|F1|50051.40|0.00|50051.40|",
          "Y07|001|2010-06-10|25025.70|", "Y07|002|2010-07-10|25025.70|",
          "Z|FISCO & CIA|COMPLEMENTO & MAIS|",
          "Z04|CAMPO1|TEXTO & 1|",
          "Z07|CAMPO2|TEXTO 2|",
          "Z10|PROC1|0|",
          "ZB|EMPENHO|PEDIDO & 1|CONTRATO|"};
    // A plain note after the full one shows whether either reader carries values over from the
    // note before.
    const L nota2 = Cabecalho("2") + ItemSimples("1") + Totais();
    // Kept apart from the common batch because the readers treat a missing recipient CNPJ
    // differently, so their output could not be compared as equal. E03 stands here in place of
    // E02.
    const L cpf = L{"A|2.00||", "B|35|1234|VENDA|0|55|1|3|2010-05-10||1|3550308|1|1||2|1|0|zeb 1|",
                    "C|EMPRESA||111222333444|||", "C02|12345678000195|", "C05|RUA UM|100||CENTRO|3550308|SAO PAULO|SP|01001000|||",
                    "E|CONSUMIDOR|||", "E03|12345678909|", "E05|AV BRASIL|2000||JARDIM|3550308|SAO PAULO|SP|01402000|||"} +
                  ItemSimples("1") + Totais();
    for (const TVersaoEsquema versao : {pl_006s, pl_006e}) {
        SCOPED_TRACE(versao);
        TzebNFeRecToDs porDicionario;
        porDicionario.SetVersaoEsquema(versao);
        porDicionario.SetXMLDicionario(DicionarioDoLayout("2.00"));
        porDicionario.SetTXT(TextoTX2(nota1 + nota2));
        TzebNFeConvRecDataSet fixo;
        Preparar(fixo, versao);
        fixo.SetTXT(TextoTX2(nota1 + nota2));
        std::string esperado;
        // The dictionary reader sets the expected text, so a failure here ends the test and shows
        // its error list; comparing with an empty string would say nothing.
        ASSERT_NO_THROW(esperado = porDicionario.ConverterXML()) << porDicionario.ErrorList().Text();
        EXPECT_EQ(fixo.ConverterXML(), esperado);
        // The batch has one note per line, so splitting it into lines gives the two notes and
        // notas[0] is the full one.
        TStringList notas;
        notas.SetText(esperado);
        ASSERT_EQ(notas.Count(), 2);
        // Equal batches do not prove complete ones, since both readers could lose the same record.
        // These pieces, taken from records spread over the note, rule that out for the fields they
        // name.
        for (const char* parte : {"<refNFe>35100512345678000195550010000000011000000011</refNFe>",
                                  "<refNF><cUF>35</cUF><AAMM>1004</AAMM>", "<cilin>1600</cilin>", "<CMT>1500.0000</CMT>",
                                  "<cProdANP>320102001</cProdANP>", "<placa>DEF5678</placa>", "<nLacre>L3</nLacre>",
                                  "<nDup>002</nDup>", "<xNome>EMPRESA &amp; FILHOS LTDA</xNome>", "<nProc>PROC1</nProc>"})
            EXPECT_NE(notas[0].find(parte), std::string::npos) << parte << "\n" << notas[0];

        // A recipient with a CPF only: the fixed reader writes "NULL" into its CNPJ.
        porDicionario.SetTXT(TextoTX2(cpf));
        // The dictionary reader fills a document that the caller owns and sets up with version and
        // dictionary, while the fixed reader creates its own and hands it over through Ler.
        TzebNFeDataSets ds;
        ds.SetVersaoEsquema(versao);
        ds.SetXMLDicionario(DicionarioDoLayout("2.00"));
        porDicionario.Converter(ds);
        const std::unique_ptr<TzebNFeDataSets> doFixo = Ler(fixo, cpf);
        ASSERT_TRUE(doFixo);
        // The fields are compared in the datasets and not in the XML, where the two readers'
        // documents need not agree.
        EXPECT_EQ(ds.Campo("CNPJ_E02").AsString(), "");
        EXPECT_EQ(doFixo->Campo("CNPJ_E02").AsString(), "NULL");
        EXPECT_EQ(doFixo->Campo("CPF_E03").AsString(), "12345678909");
    }
}

}  // namespace
}  // namespace zeb::test
