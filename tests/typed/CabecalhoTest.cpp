// The head of a typed note: code tables against the official schema, the edge cases of
// the identification, parties and references, and a note whose head is filled through
// the classes against the same note written field by field.
#include "support/NFeAssinadaTestSupport.h"
#include "TipadoTestSupport.h"
#include "support/zebXmlCanonico.h"

namespace zeb::test {
namespace {

// Each row joins the name used in the report, the code table of the typed model and the place in
// the schema whose codes are admitted. A new code table of the head needs a row here to be
// checked.
const TTabelaEsquema kTabelas[] = {
    {"tpNF", tipado::kTpNF, "ide/tpNF"},
    {"idDest", tipado::kIdDest, "ide/idDest"},
    {"tpImp", tipado::kTpImp, "ide/tpImp"},
    {"tpEmis", tipado::kTpEmis, "ide/tpEmis"},
    {"tpAmb", tipado::kTpAmb, "ide/tpAmb"},
    {"finNFe", tipado::kFinNFe, "ide/finNFe"},
    {"indFinal", tipado::kIndFinal, "ide/indFinal"},
    {"indPres", tipado::kIndPres, "ide/indPres"},
    {"indIntermed", tipado::kIndIntermed, "ide/indIntermed"},
    {"procEmi", tipado::kProcEmi, "ide/procEmi"},
    {"refECF.mod", tipado::kECFModRef, "refECF/mod"},
    {"CRT", tipado::kCRT, "emit/CRT"},
    {"indIEDest", tipado::kIndIEDest, "dest/indIEDest"},
};

// The whole list of foreign codes is compared, so the test fails both when another code falls
// outside the schema and when tpEmis=8 is no longer reported.
TEST(TipadoCabecalho, EveryCodeOfTheTablesIsOneTheSchemaAdmits) {
    // teSVCSP (the retired SVC-SP contingency) keeps its code 8, which layout 4.00 no
    // longer lists.
    EXPECT_EQ(CodigosForaDoEsquema(kTabelas), std::vector<std::string>{"tpEmis=8"});
}

// A fresh component with one note for each test. The members depend on each other in this order:
// nota refers into comp and nfe into nota, so comp must stay first.
class TipadoCabecalhoNota : public ::testing::Test {
protected:
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    TNFe& nfe = nota.NFe();
};

// Each case writes through one typed setter and reads the raw field of the document back. The
// cases cover codes that differ from a plain count (teOffLine gives 9), zero padding (CEP 1402000
// gives "01402000", model 1 gives "01"), two fixed decimals (150 gives "150.00") and the offset
// that is added to a date and time without a zone.
TEST_F(TipadoCabecalhoNota, CodesOfTheEdgeCases) {
    // The reference is created before the table, so its rows work on this one item; the RefNF case
    // reaches the same item through GetItem(0).
    TRefECF& ecf = nfe.Ide().NFref().New().RefECF();
    const struct {
        std::function<void()> Escrita;
        const char* Campo;
        const char* Codigo;
    } casos[] = {
        {[&] { nfe.Ide().SetFtpNF(tnEntrada); }, "tpNF_B11", "0"},
        {[&] { nfe.Ide().SetFtpEmis(teOffLine); }, "tpEmis_B22", "9"},
        {[&] { nfe.Ide().SetFindPres(pcOutros); }, "indPres_B25b", "9"},
        {[&] { nfe.Ide().SetIndIntermed(iiOperacaoEmSiteOuPlataformaDeTerceiros); }, "indIntermed_B25c", "1"},
        {[&] { nfe.Dest().SetFindIEDest(inNaoContribuinte); }, "indIEDest_E16a", "9"},
        {[&] { nfe.Emit().SetFCRT(crtRegimeNormal); }, "CRT_C21", "3"},
        {[&] { nfe.Emit().SetFCRT(crtSimplesNacional); }, "CRT_C21", "1"},
        {[&] { ecf.SetFmod(ECFModRef2C); }, "mod_BA21", "2C"},
        {[&] { ecf.SetFmod(ECFModRefVazio); }, "mod_BA21", ""},
        {[&] { nfe.Avulsa().SetFvDAR(TDecimal(150)); }, "vDAR_D10", "150.00"},
        {[&] { nfe.Dest().EnderDest().SetFCEP(1402000); }, "CEP_E13", "01402000"},
        {[&] { nfe.Ide().NFref().GetItem(0).RefNF().SetFmod(1); }, "mod_BA07", "01"},
        {[&] { nfe.Ide().SetFdhEmi(EncodeDateTime(2024, 1, 2, 3, 4, 5, 0)); }, "dhEmi_B09", "2024-01-02T03:04:05-03:00"},
        {[&] { nfe.Avulsa().SetFdPag(EncodeDate(2024, 3, 5)); }, "dPag_D12", "2024-03-05"},
    };
    // The check has to follow each write at once, because later rows write the same field again:
    // CRT_C21 goes from "3" to "1" and mod_BA21 from "2C" to empty.
    for (const auto& c : casos) {
        c.Escrita();
        EXPECT_EQ(Valor(nota, c.Campo), c.Codigo) << c.Campo;
    }
    // The object keeps the empty choice as its own value, apart from the empty text in the
    // document.
    EXPECT_EQ(ecf.modelo(), ECFModRefVazio);
}

// One setter serves two fields and picks by length: 11 digits go to the CPF field, 14 to the CNPJ
// field. Filling one does not clear the other, so a party changed from CPF to CNPJ holds both. An
// empty value clears the CNPJ field.
TEST_F(TipadoCabecalhoNota, CnpjOrCpfOfEveryParty) {
    TRefNFP& produtor = nfe.Ide().NFref().New().RefNFP();
    TautXMLCollectionItem& autorizado = nfe.autXML().New();
    const struct {
        std::function<void(const std::string&)> Escrita;
        const char* Cpf;
        const char* Cnpj;
    } partes[] = {
        {[&](const std::string& v) { nfe.Emit().SetFCNPJCPF(v); }, "CPF_C02a", "CNPJ_C02"},
        {[&](const std::string& v) { nfe.Dest().SetFCNPJCPF(v); }, "CPF_E03", "CNPJ_E02"},
        {[&](const std::string& v) { nfe.Retirada().SetFCNPJCPF(v); }, "CPF_F02a", "CNPJ_F02"},
        {[&](const std::string& v) { nfe.Entrega().SetFCNPJCPF(v); }, "CPF_G02a", "CNPJ_G02"},
        {[&](const std::string& v) { produtor.SetFCNPJCPF(v); }, "CPF_BA14", "CNPJ_BA13"},
        {[&](const std::string& v) { autorizado.SetFCNPJCPF(v); }, "CPF_GA03", "CNPJ_GA02"},
    };
    for (const auto& p : partes) {
        p.Escrita("12345678909");
        EXPECT_EQ(Valor(nota, p.Cpf), "12345678909") << p.Cpf;
        EXPECT_EQ(Valor(nota, p.Cnpj), "") << p.Cnpj;
        p.Escrita("12345678000195");
        EXPECT_EQ(Valor(nota, p.Cnpj), "12345678000195") << p.Cnpj;
        EXPECT_EQ(Valor(nota, p.Cpf), "12345678909") << "CPF then CNPJ leaves both filled: " << p.Cpf;
        p.Escrita("");
        EXPECT_EQ(Valor(nota, p.Cnpj), "") << p.Cnpj;
    }
}

// Setting an address object swaps the pointer only. The document keeps what was written before:
// "RUA A" from the old address and country 1058 from the note's defaults.
TEST_F(TipadoCabecalhoNota, AddressObjectsAreStoredNotWritten) {
    nfe.Emit().EnderEmit().SetFxLgr("RUA A");
    auto novo = std::make_shared<TenderEmit>();
    nfe.Emit().SetFenderEmit(novo);
    EXPECT_EQ(&nfe.Emit().EnderEmit(), novo.get());
    EXPECT_EQ(Valor(nota, "xLgr_C06"), "RUA A");
    EXPECT_EQ(Valor(nota, "cPais_C14"), "1058");

    // Assign copies the values into the own address, which stays the same object.
    TEmit fonte;
    fonte.EnderEmit().SetFxLgr("RUA B");
    // The detached fonte has just written "RUA B" into the current document too. Putting "RUA A"
    // back first makes the later "RUA B" proof that Assign wrote it.
    nfe.Emit().EnderEmit().SetFxLgr("RUA A");
    nfe.Emit().Assign(fonte);
    EXPECT_EQ(&nfe.Emit().EnderEmit(), novo.get());
    EXPECT_EQ(novo->xLgr(), "RUA B");
    EXPECT_EQ(Valor(nota, "xLgr_C06"), "RUA B");
    // Assign also writes fields that were never set in the source, so its country code 0 replaces
    // the default 1058.
    EXPECT_EQ(Valor(nota, "cPais_C14"), "0") << "every field is written again";
}

// A setter writes to the dataset's current record, not to a record bound to its object. After the
// second New that is the second record, although the value is kept in primeira and segunda stays
// empty. Code that fills several references must therefore finish each one before calling New for
// the next.
TEST_F(TipadoCabecalhoNota, AWriteToAnEarlierReferenceLandsInTheLatestRecord) {
    TNFrefCollectionItem& primeira = nfe.Ide().NFref().New();
    TNFrefCollectionItem& segunda = nfe.Ide().NFref().New();
    primeira.SetFrefNFe("35240512345678000195550010000000011102030405");
    EXPECT_EQ(Valor(nota, "refNFe_BA02"), "35240512345678000195550010000000011102030405");
    EXPECT_EQ(primeira.refNFe(), "35240512345678000195550010000000011102030405");
    EXPECT_EQ(segunda.refNFe(), "");
    EXPECT_EQ(nfe.Ide().NFref().Count(), 2);

    // A list copy of the references writes nothing and shares the items.
    TIde outra;
    // The copied list holds the same item objects, so a change made through one list shows in the
    // other.
    outra.SetFNFref(nfe.Ide().NFref());
    EXPECT_EQ(&outra.NFref().GetItem(1), &segunda);
}

// --- The round trip ---------------------------------------------------------------------

TEST(TipadoCabecalho, HeadThroughTheClassesEqualsTheDatasetsNoteAndIsValidSigned) {
    // The rest of the note is the same list of steps on both roads, so a difference can only come
    // from the head. The version step replaces the 0.00 that a new note starts with.
    const TPassos resto = TPassos{{"versao_A02", "4.00"}} + SemCabecalho(notas::Modelo55DoisItens());
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    Cabecalho(nota.NFe());
    PreencherComSetCampo(comp, nota, resto);
    // Saving can give more than one infNFe text, so the first is cut out for the comparison.
    const std::string tipada = PrimeiroInfNFe(nota.GerarXML());

    // The same order as on the typed side: defaults first, then the head, then the rest, so later
    // steps overwrite earlier ones.
    const std::string campoACampo = GerarInfNFe(kPadroesDaNota + CabecalhoPassos() + resto, pl_009k);
    EXPECT_TRUE(MesmoXmlCanonico(campoACampo, tipada));
    // Equality alone would also hold if both roads lost the same group, so the parts easiest to
    // lose are looked for by text: escaped characters, the leading zero of the CEP, and the
    // optional groups.
    EXPECT_NE(tipada.find("<xNome>A&amp;B &lt;x&gt;</xNome>"), std::string::npos) << tipada;
    EXPECT_NE(tipada.find("<CEP>01402000</CEP>"), std::string::npos);
    EXPECT_NE(tipada.find("<retirada>"), std::string::npos);
    EXPECT_NE(tipada.find("<entrega><CPF>12345678909</CPF>"), std::string::npos);
    EXPECT_NE(tipada.find("<autXML><CNPJ>99888777000166</CNPJ></autXML>"), std::string::npos);
    // Both texts are signed before validation, so the schema check sees the note together with its
    // signature.
    for (const std::string& nfe : {tipada, campoACampo}) {
        const std::string assinada = AssinarNFe(nfe);
        EXPECT_EQ(ErrosDoEsquema(assinada), "");
        EXPECT_TRUE(AssinaturaConfere(assinada));
    }
}

}  // namespace
}  // namespace zeb::test
