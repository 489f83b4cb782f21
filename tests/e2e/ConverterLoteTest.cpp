// Text batches and NF-e XML converted through the main component, as a host converts them:
// the result signed, checked by the official schema and xmlsec1, and sent to the simulator.
#include <gtest/gtest.h>

#include "datasets/zebNFeDataSets.h"
#include "platform/nucleo/zebTelemetria.h"
#include "support/NFeLayout400Notes.h"
#include "support/NFeRuleRoad.h"
#include "tests/e2e/NFeHost.h"

namespace zeb::test {
namespace {

// Converts text batches and NF-e XML through the main component and follows the result as far as
// the simulator. One path turns field=value lines or TX2 records into infNFe text, which is
// signed, checked and sent; the other reads XML back into datasets. The manual version set on the
// component selects the dictionary, and the schema version passed to a call has to fit it, so
// tests that change layout call SetVersaoManual first. TConversorHost supplies the shipped
// templates and switches on the diagnostic record, in which the tests look for the name of each
// operation and of the exception that ended it.
const std::string kNFe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">";

// A host whose template folder is the shipped one and whose operations are recorded.
class TConversorHost : public TNFeHost {
public:
    TConversorHost() {
        NFe.SetDiretorioTemplates(SourceDir() + "templates/");
        NFe.SetDiagnosticMode(true);
    }
    // Gives an empty text while no record exists, so a search in it fails as an ordinary
    // expectation and not as a read error.
    std::string Telemetria() const {
        const std::string arquivo = TzebTelemetria::ArquivoEventos(Dir / "Log/diagnosticmode/nfe/");
        return FileExists(arquivo) ? ReadFile(arquivo) : "";
    }
    // The first note of a batch.
    static std::string Primeira(const std::string& aLote) { return aLote.substr(0, aLote.find("\r\n")); }
};

// One note written as field=value lines and as TX2 records (tests/e2e/data/nota400.tx2):
// both give the note the datasets write; each, signed, validates and verifies.
TEST(ConverterLote, FieldValueAndTX2GiveTheSameNoteSignedValidatedAndAuthorised) {
    TConversorHost host;
    WriteFile(host.Dir / "lote.txt", TextoCampoValor(notas::Modelo55DoisItens()));
    // Each note of a batch ends with a line break, which belongs to the expected text; Primeira
    // cuts it off again before signing.
    const std::string esperado = GerarInfNFe(notas::Modelo55DoisItens(), pl_009k) + "\r\n";
    const std::string campos = host.NFe.ConverterLoteParaXml(host.Dir / "lote.txt", lkTXTDataSet, pl_009k, false);
    const std::string tx2 =
        host.NFe.ConverterLoteParaXml(SourceDir() + "tests/e2e/data/nota400.tx2", lkTXTRec, pl_009k, false);
    // Compared character by character and not as canonical XML, so order, spacing and the closing
    // line break must match as well.
    EXPECT_EQ(campos, esperado);
    EXPECT_EQ(tx2, campos);

    std::string assinada;
    // The loop leaves in assinada the note signed last, the one from the TX2 records, and that is
    // the one sent below.
    for (const std::string& lote : {campos, tx2}) {
        assinada = host.NFe.AssinarNota(TConversorHost::Primeira(lote));
        EXPECT_EQ(SchemaCheck(assinada, "nfe_v4.00.xsd"), "");
        EXPECT_EQ(sefaz::VerifySignatures(assinada, {sefaz::SignaturePath("")}, TestPki().File("ca.pem"),
                                          host.Dir.Path()),
                  std::vector<bool>{true});
    }
    const std::string resposta = host.NFe.EnviarNFSincrono("1", assinada, false);
    // Signing and checking reach no service: the simulator must have seen one authorisation
    // request, the one just sent.
    ASSERT_EQ(host.Sim.Requests(TSefazService::Authorisation).size(), 1u);
    EXPECT_EQ(GetValueTagFilho("infProt", "cStat", resposta), "100") << resposta;
    EXPECT_EQ(GetValueTagFilho("infProt", "chNFe", resposta), ObterNotaID(assinada));
    const std::string telemetria = host.Telemetria();
    // The suffix follows the kind of batch and not the file's extension: lkTXTDataSet is recorded
    // as TX2, while lkTXTRec, used for nota400.tx2, is recorded as REC.
    EXPECT_NE(telemetria.find("ConverterLoteParaXml_TX2"), std::string::npos) << telemetria;
    EXPECT_NE(telemetria.find("ConverterLoteParaXml_REC"), std::string::npos) << telemetria;
}

TEST(ConverterLote, TheManualVersionChoosesTheDictionaryAndTheSchemaVersionMustFitIt) {
    TConversorHost host;
    // The host still has its default manual version, vm60, which pl_008i2 does not fit.
    const TRaised esquema = RaisedBy([&] { host.NFe.ConverterLoteParaXml("INCLUIR", lkTXTDataSet, pl_008i2, false); });
    EXPECT_EQ(esquema.ClassName, "EzebNFeVersaoEsquemaException");
    EXPECT_TRUE(StartsStr("Versão esquema não condiz com a versão manual definida, utilize ( ", esquema.Message))
        << esquema.Message;

    // A field of layout 3.10 only: unknown to the 4.00 dictionary of vm60, stored under vm50a.
    const std::string so310 = "INCLUIR\r\nindPag_B05=0\r\nCANCELAR\r\n";
    EXPECT_TRUE(StartsStr("Não foi possível converter a Linha: [1] indPag_B05=0\rErro: Campo indPag_B05 não encontrado",
                          RaisedBy([&] { host.NFe.ConverterLoteParaXml(so310, lkTXTDataSet, pl_009k, false); }).Message));
    host.NFe.SetVersaoManual(vm50a);
    // The same text is accepted under vm50a. The result is empty because CANCELAR drops the note
    // that INCLUIR began.
    EXPECT_EQ(host.NFe.ConverterLoteParaXml(so310, lkTXTDataSet, pl_008i2, false), "");
    const std::string lote =
        host.NFe.ConverterLoteParaXml(TextoCampoValor(NotaBase(pl_008i2)), lkTXTDataSet, pl_008i2, false);
    // The converter gives the bare infNFe; the NFe element around it is not part of the batch
    // text.
    EXPECT_TRUE(StartsStr("<infNFe ", lote));
    EXPECT_NE(lote.find(" versao=\"3.10\">"), std::string::npos) << lote;

    // Layout 1.10 has no converter dictionary: the message names the file looked for.
    host.NFe.SetVersaoManual(vm30);
    // From here on this local hides the version constant of the same name, so the SetVersaoManual
    // call has to come before it. The batch text is empty, yet the absent dictionary is still
    // reported.
    const TRaised vm30 = RaisedBy([&] { host.NFe.ConverterLoteParaXml("", lkTXTRec, pl_005a, false); });
    EXPECT_EQ(vm30.ClassName, "EzebTemplateNotFoundException");
    EXPECT_EQ(vm30.Message, "Arquivo de template do conversor não encontrado: " + SourceDir() +
                                "templates/vm30/Conversor/NFeDataSets.xml");
    const std::string telemetria = host.Telemetria();
    // The record joins the operation and the class of the exception with a dot. Both failures of
    // this test are in it, as the record grows from call to call.
    EXPECT_NE(telemetria.find("ConverterLoteParaXml_REC.EzebTemplateNotFoundException"), std::string::npos) << telemetria;
    EXPECT_NE(telemetria.find("ConverterLoteParaXml_TX2.EzebNFeVersaoEsquemaException"), std::string::npos);
}

TEST(ConverterLote, XmlToDatasetsFromAFileOrTextWithTheVersionOfTheNote) {
    TConversorHost host;
    const std::string infNFe = GerarInfNFe(notas::Modelo55DoisItens(), pl_009k);
    // The first case passes this file's path where the others pass the XML itself; one parameter
    // takes both.
    WriteFile(host.Dir / "nota.xml", kNFe + infNFe + "</NFe>");
    struct TCaso {
        const char* Caso;
        std::string Xml;
        TVersaoEsquema Pedida, Usada;
    } casos[] = {
        {"a file", host.Dir / "nota.xml", pl_009k, pl_009k},
        {"a text, pl_006s read as 4.00", kNFe + infNFe + "</NFe>", pl_006s, pl_009k},
        {"its versao in upper case and single quotes", kNFe + StringReplace(infNFe, "versao=\"4.00\"", "VERSAO = '4.00'", 0) + "</NFe>",
         pl_006s, pl_009k},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Caso);
        // Pedida is the version asked for and Usada the one the datasets end up with: pl_006s
        // gives way to the note's own versao, so a 4.00 note is loaded as pl_009k.
        std::unique_ptr<TzebNFeDataSets> ds = host.NFe.ConverteXmlParaDataSet(c.Xml, c.Pedida);
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->VersaoEsquema(), c.Usada);
        EXPECT_EQ(ds->Campo("nNF_B08").AsString(), "1");
    }

    host.NFe.SetVersaoManual(vm50a);
    // The 3.10 note comes from the converter itself, under vm50a, so the last comparison covers
    // the whole way from text to XML to datasets and back.
    const std::string nota310 = TConversorHost::Primeira(
        host.NFe.ConverterLoteParaXml(TextoCampoValor(NotaBase(pl_008i2)), lkTXTDataSet, pl_008i2, false));
    // The same request as above, pl_006s, now gives pl_008i2, because this note says 3.10.
    std::unique_ptr<TzebNFeDataSets> ds = host.NFe.ConverteXmlParaDataSet(kNFe + nota310 + "</NFe>", pl_006s);
    EXPECT_EQ(ds->VersaoEsquema(), pl_008i2);
    EXPECT_EQ(ds->LoteNFe().Text(), nota310 + "\r\n");

    // The XML breaks off inside a start tag, so it cannot be parsed.
    const TRaised quebrado = RaisedBy([&] { host.NFe.ConverteXmlParaDataSet(kNFe + "<infNFe", pl_009k); });
    EXPECT_EQ(quebrado.ClassName, "EzebNFeDataSetException");
    EXPECT_TRUE(StartsStr("Ocorreu um erro durante a conversão do XML com a seguinte mensagem: ", quebrado.Message))
        << quebrado.Message;
    // The fixed opening of the message is 68 characters long; a length above 70 shows that the
    // cause follows it.
    EXPECT_GT(Length(quebrado.Message), 70);
    EXPECT_NE(host.Telemetria().find("ConverterXmlParaDataSet.EzebNFeDataSetException"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test
