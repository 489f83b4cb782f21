// The print data of correction letters, cancellations and NF-e summaries.
#include <gtest/gtest.h>

#include "DanfeDadosTestSupport.h"
#include "support/NFeFixtures.h"
#include "support/zebTestSupport.h"

namespace zeb::test {
namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

// The defaults identify issuer and recipient by CNPJ. Carta({"1", "um"}) keeps them; a case about
// CPF gives the whole elements.
struct TCarta {
    std::string Seq, Correcao, Autor = "<CNPJ>12345678000195</CNPJ>", Dest = "<CNPJDest>11222333000181</CNPJDest>";
};

// Seq also becomes the last digit of the registration minute and of the protocol: "3" gives
// 10:03:00 and 135240000000003, so a field taken from the wrong letter shows. It must be one
// character to keep those values well formed. Correcao goes in as it is and must already be
// escaped for XML.
std::string Carta(const TCarta& c) {
    const std::string chave = NFeKey(1);
    return "<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110110" +
           chave + "0" + c.Seq + "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>" + c.Autor + "<chNFe>" + chave +
           "</chNFe><dhEvento>2024-05-11T09:00:00-03:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>" +
           c.Seq + "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Carta de Correcao"
           "</descEvento><xCorrecao>" + c.Correcao + "</xCorrecao></detEvento></infEvento></evento>"
           "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
           "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>" + chave +
           "</chNFe><tpEvento>110110</tpEvento><nSeqEvento>" + c.Seq + "</nSeqEvento>" + c.Dest +
           "<dhRegEvento>2024-05-11T10:0" + c.Seq + ":00-03:00</dhRegEvento><nProt>13524000000000" + c.Seq +
           "</nProt></infEvento></retEvento></procEventoNFe>";
}

std::string Campo(TzebDadosImpressaoDocumento& d, const std::string& f) { return Valor(*d.DataSource()->DataSet(), f); }

TEST(EventoDados, CorrectionLetterOfTheHighestSequence) {
    // Declared before the component that is given its address, so that it is destroyed after it.
    TzebGovUtils utils;
    TzebCCeDadosImpressao cce(&utils);
    const TDataSet& ds = *cce.DataSource()->DataSet();
    // The columns are read before any XML is set: the layout exists from construction. Names,
    // order and sizes are all pinned.
    std::vector<std::string> campos;
    for (int i = 0; i < ds.FieldCount(); ++i)
        campos.push_back(ds.Fields(i).FieldName() + ":" + std::to_string(ds.Fields(i).Size()));
    EXPECT_EQ(campos, (std::vector<std::string>{"CNPJ:255", "chNFe:255", "nProt:255", "dhRegEvento:255",
                                                "nSeqEvento:255", "xCorrecao:1000", "cOrgao:255",
                                                "LogotipoEmitente:255", "CPFCNPJDest:14"}));
    EXPECT_EQ(ds.Name(), "Dados");

    // This character stands for a line break in the correction: "tres|linhas" must come out with
    // CR LF between the words.
    cce.SetLineDelimiter("|");
    // The highest sequence sits in the middle, so taking the first or the last letter would fail.
    cce.SetXml("<lote>" + Carta({"1", "um"}) + Carta({"3", "tres|linhas &amp; mais"}) + Carta({"2", "dois"}) + "</lote>");
    cce.PopulaDataSet();
    EXPECT_EQ(ds.StoredRecordCount(), 1);
    const std::pair<const char*, std::string> esperado[] = {
        {"nSeqEvento", "3"}, {"xCorrecao", "tres\r\nlinhas & mais"}, {"nProt", "135240000000003"},
        {"dhRegEvento", "11/05/2024 10:03:00"}, {"CNPJ", "12345678000195"}, {"cOrgao", "35"},
        {"CPFCNPJDest", "11222333000181"}, {"chNFe", NFeKey(1)}, {"LogotipoEmitente", ""}};
    // The protocol and date must come from the reply of the chosen letter, not from that of
    // another sequence.
    for (const auto& [f, v] : esperado) EXPECT_EQ(Campo(cce, f), v) << f;

    struct TCaso {
        const char* Nome;
        std::string Xml, Delimitador, Campo, Valor;
    };
    TCarta cpf{"1", "x", "<CPF>12345678909</CPF>", "<CPFDest>98765432100</CPFDest>"};
    // On equal sequences the first letter stays. An empty delimiter leaves "a|b" alone. Input
    // without an event still gives one row, with empty fields. The 1200 characters exceed the
    // column's declared 1000 and are still kept whole. The name holding a NUL is built with its
    // length, 9, since a plain literal would end at the NUL.
    const TCaso casos[] = {
        {"ties keep the earlier", Carta({"2", "primeira"}) + Carta({"2", "segunda"}), "", "xCorrecao", "primeira"},
        {"empty delimiter", Carta({"1", "a|b"}), "", "xCorrecao", "a|b"},
        {"issuer by CPF", Carta(cpf), "", "CNPJ", "12345678909"},
        {"recipient by CPF", Carta(cpf), "", "CPFCNPJDest", "98765432100"},
        {"no event", "<outro/>", "", "dhRegEvento", ""},
        {"no event, no key", "<outro/>", "", "chNFe", ""},
        {"a name holding a NUL", std::string("nota\0.xml", 9), "", "nProt", ""},
        {"long correction kept whole", Carta({"1", std::string(1200, 'c')}), "", "xCorrecao", std::string(1200, 'c')},
    };
    // One component runs through the cases, so a single row each time also shows that
    // PopulaDataSet replaces the previous row and does not add to it.
    for (const TCaso& c : casos) {
        cce.SetLineDelimiter(c.Delimitador);
        cce.SetXml("<lote>" + c.Xml + "</lote>");
        // Replaces the wrapped text just set: inside <lote> the input would no longer look like a
        // bare name.
        if (c.Nome == std::string("a name holding a NUL")) cce.SetXml(c.Xml);
        cce.PopulaDataSet();
        EXPECT_EQ(ds.StoredRecordCount(), 1) << c.Nome;
        EXPECT_EQ(Campo(cce, c.Campo), c.Valor) << c.Nome;
    }
    // A sequence that is not a number is an error, not a letter to pass over.
    cce.SetXml(Carta({"x", "um"}));
    EXPECT_THROW(cce.PopulaDataSet(), EConversionError);
}

// The two protocols differ on purpose: the request holds the authorisation's, ending in 01, and
// the reply holds the cancellation's, ending in 99. Without the reply just the first is there to
// be read.
std::string Cancelamento(bool aComResposta) {
    const std::string chave = NFeKey(1);
    return "<procEventoNFe xmlns=\"" + kNs + "\" versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" +
           chave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>" + chave +
           "</chNFe><dhEvento>2024-05-10T12:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
           "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
           "Cancelamento</descEvento><nProt>135240000000001</nProt><xJust>Erro &amp; acerto na emissao</xJust>"
           "</detEvento></infEvento></evento>" +
           (aComResposta ? "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                           "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado &amp; vinculado"
                           "</xMotivo><chNFe>" + chave + "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1"
                           "</nSeqEvento><dhRegEvento>2024-05-10T12:00:05-03:00</dhRegEvento><nProt>135240000000099"
                           "</nProt></infEvento></retEvento>"
                         : std::string()) +
           "</procEventoNFe>";
}

TEST(EventoDados, CancellationWithAndWithoutItsReply) {
    TzebGovUtils utils;
    TzebCancDadosImpressao canc(&utils);
    canc.SetDiretorioLogErro("");
    canc.SetXml(Cancelamento(true));
    canc.PopulaDataSet();
    // Dates stay here as the XML writes them, unlike those of the correction letter, which are
    // turned into day/month/year.
    const std::pair<const char*, std::string> esperado[] = {
        {"ChaveCancelamento", "ID110111" + NFeKey(1) + "01"}, {"CodOrgao", "35"}, {"ChaveNFe", NFeKey(1)},
        {"DataHoraPedido", "2024-05-10T12:00:00-03:00"}, {"NumSeqEvento", "1"},
        {"NumProtAutorizacaoNFe", "135240000000001"}, {"Justificativa", "Erro & acerto na emissao"},
        {"TipoEvento", "110111"}, {"Motivo", "Evento registrado & vinculado"},
        {"DataHoraRegistro", "2024-05-10T12:00:05-03:00"}, {"NumProtCancelamento", "135240000000099"}};
    for (const auto& [f, v] : esperado) EXPECT_EQ(Campo(canc, f), v) << f;

    // The same component loads an event without a reply: the cancellation protocol of the first
    // load must be gone, while the one in the request is still read.
    canc.SetXml(Cancelamento(false));
    canc.PopulaDataSet();
    EXPECT_EQ(canc.DataSource()->DataSet()->StoredRecordCount(), 1);
    EXPECT_EQ(Campo(canc, "NumProtCancelamento"), "");
    EXPECT_EQ(Campo(canc, "NumProtAutorizacaoNFe"), "135240000000001");
}

// aDoc is a complete element, so the issuer can come as CNPJ or CPF. The receipt time is at -02:00
// and the emission at -03:00: a conversion to one zone would move the 10:00:05 by an hour.
std::string Resumo(const std::string& aChave, const std::string& aVNF, const std::string& aDoc) {
    return "<resNFe xmlns=\"" + kNs + "\" versao=\"1.01\"><chNFe>" + aChave + "</chNFe>" + aDoc +
           "<xNome>EMITENTE &amp; FILHOS</xNome><IE>111222333444</IE><dhEmi>2024-05-10T10:00:00-03:00</dhEmi>"
           "<tpNF>1</tpNF><vNF>" + aVNF + "</vNF><digVal>AAAA</digVal><dhRecbto>2024-05-10T10:00:05-02:00"
           "</dhRecbto><nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

TEST(EventoDados, OneRowPerSummaryFromTheTextOrTheFileItNames) {
    // The second amount is no number and must print as 0,00 without losing its row; 1234.5 must
    // gain its second decimal and the thousands point.
    const std::string texto = "<docs>" + Resumo(NFeKey(1), "1234.5", "<CNPJ>12345678000195</CNPJ>") +
                              Resumo(NFeKey(2), "abc", "<CPF>12345678909</CPF>") +
                              Resumo(NFeKey(3), "0.10", "<CNPJ>12345678000195</CNPJ>") + "</docs>";
    TzebResumoDadosImpressao resumo(nullptr);  // makes its own utility object
    const TDataSet& ds = *resumo.DataSource()->DataSet();
    resumo.SetXml(texto);
    resumo.PopulaDataSet();
    EXPECT_EQ(Coluna(ds, "chNFe"), (std::vector<std::string>{NFeKey(1), NFeKey(2), NFeKey(3)}));
    EXPECT_EQ(Coluna(ds, "vNF"), (std::vector<std::string>{"1.234,50", "0,00", "0,10"}));
    // One column serves both kinds of document: the CPF of the second summary lands under CNPJ.
    EXPECT_EQ(Coluna(ds, "CNPJ"), (std::vector<std::string>{"12345678000195", "12345678909", "12345678000195"}));
    // The three summaries share the values read from here on, so it does not matter which record
    // is current.
    EXPECT_EQ(Valor(ds, "xNome"), "EMITENTE & FILHOS");
    EXPECT_EQ(Valor(ds, "dhEmi"), "10/05/2024 10:00:00");
    EXPECT_EQ(Valor(ds, "dhRecbto"), "10/05/2024 10:00:05");  // the document's own wall-clock time
    EXPECT_EQ(Valor(ds, "cSitNFe"), "1");

    TTempDir dir;
    // SetXml takes a file name as well as the text itself. The file begins with a UTF-8 byte order
    // mark, which must not hinder the parsing.
    WriteFile(dir / "resumos.xml", "\xEF\xBB\xBF" + texto);
    // Copied before the reload, because ds refers to the live data set that the next PopulaDataSet
    // refills.
    const auto doTexto = Coluna(ds, "chNFe");
    resumo.SetXml(dir / "resumos.xml");
    resumo.PopulaDataSet();
    EXPECT_EQ(Coluna(ds, "chNFe"), doTexto);

    // An empty list, text that is no XML, a folder, a name holding a NUL and an overlong name each
    // give no rows and no exception. Three rows were loaded before, so a count of zero also proves
    // the old ones were cleared.
    for (const std::string& vazio : {std::string("<docs/>"), std::string("não é xml"), dir.Path(),
                                     std::string("a\0b", 3), std::string(5000, 'n')}) {
        resumo.SetXml(vazio);
        EXPECT_NO_THROW(resumo.PopulaDataSet());
        EXPECT_EQ(ds.StoredRecordCount(), 0);
    }
}

}  // namespace
}  // namespace zeb::test
