// The closing groups of a typed note and whole notes filled through the typed model alone,
// each equal to the same note written field by field, valid against the official schema
// and signed.
#include "TipadoTestSupport.h"
#include "support/NFeAssinadaTestSupport.h"
#include "support/NFeTipadoNotas.h"
#include "support/zebXmlCanonico.h"

namespace zeb::test {
namespace {

TDecimal D(const char* aTexto) { return TDecimal::Parse(aTexto); }

const TTabelaEsquema kTabelas[] = {
    {"modFrete", tipado::kModFrete, "transp/modFrete"},
    {"cRegTrib", tipado::kCRegTrib, "ISSQNtot/cRegTrib"},
    {"tPag", tipado::kTPag, "detPag/tPag"},
    {"tpIntegra", tipado::kTpIntegra, "card/tpIntegra"},
    {"tBand", tipado::kTBand, "card/tBand"},
    {"indPag", tipado::kIndPag, "detPag/indPag"},
    {"indProc", tipado::kIndProc, "procRef/indProc"},
};

TEST(TipadoFechamento, EveryCodeOfTheTablesIsOneTheSchemaAdmits) {
    // ipOutras and RTISSNenhum keep their codes 2 and 0, which layout 4.00 does not list.
    EXPECT_EQ(CodigosForaDoEsquema(kTabelas), (std::vector<std::string>{"cRegTrib=0", "indPag=2"}));
}

// The members build on one another in declaration order: comp owns the note, nota refers into comp
// and nfe into nota. Reordering them would bind a reference to something not yet constructed.
class TipadoFechamentoNota : public ::testing::Test {
protected:
    TComponenteTipado comp;
    NotaFiscal& nota = comp.NotasFiscais().Add();
    TNFe& nfe = nota.NFe();
};

// The rows run from top to bottom against one note, and some need an earlier one: GetItem(0) on
// Dup, Vol, fordia, pag works because a row above it called New.
TEST_F(TipadoFechamentoNota, ValuesByKind) {
    EXPECT_EQ(Valor(nota, "vTroco_YA09"), "0.00") << "written as soon as the note exists";
    EXPECT_EQ(TpagCollectionItem().indPag(), ipNenhum);
    TTransporta& transportadora = nfe.Transp().Transporta();
    // The carrier rows show that length alone picks the field: 11 characters go to CPF_X05, while
    // "123.456.789-09", with 14 counting its punctuation, goes to CNPJ_X04, and so does an empty
    // text. The row with an empty write then finds the CPF of the first row still in place,
    // because writing one field does not clear the other.
    const struct {
        // The write is stored as a callable so that it happens in its turn; done while the table
        // is being built, the later writes to a field would hide the earlier ones.
        std::function<void()> Escrita;
        const char* Campo;
        // The expected texts fix the decimals: pICMSRet takes two to four, so 4.5 gives 4.50 and
        // 1.2345 stays whole, while vICMSRet takes two and gives 1.23. A value meaning none
        // differs by table: RTISSNenhum writes "0", ipNenhum an empty text.
        const char* Texto;
    } casos[] = {
        {[&] { transportadora.SetFCNPJCPF("12345678909"); }, "CPF_X05", "12345678909"},
        {[&] { transportadora.SetFCNPJCPF("12345678000195"); }, "CNPJ_X04", "12345678000195"},
        {[&] { transportadora.SetFCNPJCPF("123.456.789-09"); }, "CNPJ_X04", "123.456.789-09"},
        {[&] { transportadora.SetFCNPJCPF(""); }, "CNPJ_X04", ""},
        {[&] {}, "CPF_X05", "12345678909"},
        {[&] { nfe.Cobr().Dup().New().SetFdVenc(EncodeDate(2024, 3, 5)); }, "dVenc_Y09", "2024-03-05"},
        {[&] { nfe.Cobr().Dup().GetItem(0).SetFdVenc(TDateTime()); }, "dVenc_Y09", "1899-12-30"},
        {[&] { nfe.Total().ISSQNtot().SetFdCompet(EncodeDate(2024, 3, 5)); }, "dCompet_W22a", "2024-03-05"},
        {[&] { nfe.Transp().Vol().New().SetFpesoL(D("1.5")); }, "pesoL_X31", "1.500"},
        {[&] { nfe.Transp().Vol().GetItem(0).SetFpesoB(D("1.5")); }, "pesoB_X32", "1.500"},
        {[&] { nfe.cana().SetFqTotMes(1.5); }, "qTotMes_ZC07", "1.5000000000"},
        {[&] { nfe.cana().SetFqTotAnt(1.5); }, "qTotAnt_ZC08", "1.5000000000"},
        {[&] { nfe.cana().SetFqTotGer(1.5); }, "qTotGer_ZC09", "1.5000000000"},
        {[&] { nfe.cana().fordia().New().SetFqtde(D("1.5")); }, "qtde_ZC06", "1.5000000000"},
        {[&] { nfe.cana().fordia().GetItem(0).SetFdia(5); }, "dia_ZC05", "5"},
        {[&] { nfe.Transp().retTransp().SetFpICMSRet(D("4.5")); }, "pICMSRet_X14", "4.50"},
        {[&] { nfe.Transp().retTransp().SetFpICMSRet(D("1.2345")); }, "pICMSRet_X14", "1.2345"},
        {[&] { nfe.Transp().retTransp().SetFvICMSRet(D("1.2345")); }, "vICMSRet_X15", "1.23"},
        {[&] { nfe.infRespTec().SetFidCSRT(1); }, "idCSRT_ZD08", "1"},
        {[&] { nfe.Total().ISSQNtot().SetFcRegTrib(RTISSNenhum); }, "cRegTrib_W22g", "0"},
        {[&] { nfe.Total().ISSQNtot().SetFcRegTrib(RTISSMEEPP); }, "cRegTrib_W22g", "6"},
        {[&] { nfe.Transp().SetFmodFrete(mfSemFrete); }, "modFrete_X02", "9"},
        {[&] { nfe.pag().New().SetFtpIntegra(tiNaoInformado); }, "tpIntegra_YA04a", ""},
        {[&] { nfe.pag().GetItem(0).SetFindPag(ipNenhum); }, "indPag_YA01b", ""},
        {[&] { nfe.pag().GetItem(0).SetFtBand(bcOutros); }, "tBand_YA06", "99"},
        {[&] { nfe.pag().GetItem(0).SetFtBand(bcTicket); }, "tBand_YA06", "27"},
        {[&] { nfe.pag().GetItem(0).SetFtPag(fpSemPagamento); }, "tPag_YA02", "90"},
        {[&] { nfe.pag().SetFvTroco(D("2.5")); }, "vTroco_YA09", "2.50"},
        {[&] { nfe.InfAdic().procRef().New().SetFindProc(ipOutros); }, "indProc_Z12", "9"},
    };
    for (const auto& c : casos) {
        c.Escrita();
        EXPECT_EQ(Valor(nota, c.Campo), c.Texto) << c.Campo;
    }
}

TEST_F(TipadoFechamentoNota, PaymentsAssignCopiesTheChangeOnly) {
    for (int i = 0; i < 3; ++i) nfe.pag().New().SetFvPag(TDecimal(i + 1));
    nfe.pag().SetFvTroco(TDecimal(4));
    TpagCollection outra;
    // One payment of its own makes the count telling: still 1 after Assign means that neither the
    // three payments came across nor its own was cleared.
    outra.New();
    outra.Assign(nfe.pag());
    EXPECT_EQ(outra.Count(), 1);
    EXPECT_EQ(outra.vTroco(), TDecimal(4));
    EXPECT_EQ(Valor(nota, "vTroco_YA09"), "4.00");
    nfe.Setpag(outra);
    EXPECT_EQ(nfe.pag().Count(), 3) << "writing pag copies through Assign";
}

TEST_F(TipadoFechamentoNota, AssigningACarrierWritesAllSixFields) {
    TTransporta fonte;
    fonte.SetFCNPJCPF("12345678000195");
    fonte.SetFxNome("TRANSPORTES");
    fonte.SetFIE("123");
    fonte.SetFxEnder("RUA A");
    fonte.SetFxMun("SAO PAULO");
    fonte.SetFUF("SP");
    // The setters of fonte have already reached the note, since a group object writes to the
    // current note even when it stands alone. The "Z" wipes those texts, so what is read back
    // comes from SetFTransporta.
    for (const char* campo : {"CNPJ_X04", "xNome_X06", "IE_X07", "xEnder_X08", "xMun_X09", "UF_X10"})
        comp.SetCampo(campo, "Z");
    nfe.Transp().SetFTransporta(fonte);
    const std::pair<const char*, const char*> esperados[] = {
        {"CNPJ_X04", "12345678000195"}, {"xNome_X06", "TRANSPORTES"}, {"IE_X07", "123"},
        {"xEnder_X08", "RUA A"},        {"xMun_X09", "SAO PAULO"},    {"UF_X10", "SP"}};
    for (const auto& [campo, texto] : esperados) EXPECT_EQ(Valor(nota, campo), texto) << campo;
    EXPECT_EQ(nfe.Transp().Transporta().xNome(), "TRANSPORTES");
}

TEST_F(TipadoFechamentoNota, CollectionsOpenTheirRecords) {
    TobsContCollectionItem& primeira = nfe.InfAdic().obsCont().New();
    TobsContCollectionItem& segunda = nfe.InfAdic().obsCont().New();
    // Both records are open by now, so this write through the first object lands in the record
    // opened last, which is the one Valor reads. The text stays out of segunda, whose property
    // belongs to a separate object.
    primeira.SetFxTexto("X");
    EXPECT_EQ(Valor(nota, "xTexto_Z06"), "X");
    EXPECT_EQ(segunda.xTexto(), "");

    TXmlDataSetNFe& procRef = nota.Documento().FindDataSet("PROCREF");
    for (int i = 1; i <= 3; ++i) {
        TprocRefCollectionItem& proc = nfe.InfAdic().procRef().New();
        // The record just opened is not counted until the next New posts it: the counts seen are
        // 0, 1 and 2 for i = 1, 2 and 3.
        EXPECT_EQ(procRef.StoredRecordCount(), i - 1) << "the previous process was posted";
        proc.SetFnProc("P" + std::to_string(i));
        proc.SetFindProc(ipSEFAZ);
    }
}

TEST(TipadoFechamento, CobrTotalAndListsSharedAndDestroyedInAnyOrder) {
    auto fatura = std::make_shared<TFat>();
    auto totais = std::make_shared<TICMSTot>();
    std::unique_ptr<TLacresCollection> lacres;
    {
        TComponenteTipado comp;
        NotaFiscal& nota = comp.NotasFiscais().Add();
        nota.NFe().Cobr().SetFFat(fatura);
        nota.NFe().Total().SetFICMSTot(totais);
        TVolCollectionItem& vol = nota.NFe().Transp().Vol().New();
        vol.Lacres().New().SetFnLacre("L1");
        lacres = std::make_unique<TLacresCollection>();
        lacres->Assign(vol.Lacres());
        TTransp outro;
        outro.Assign(nota.NFe().Transp());
        // Equal addresses mean that Assign shares the volume object instead of cloning it, so a
        // change made through outro would be seen in the note as well.
        EXPECT_EQ(&outro.Vol().GetItem(0), &vol);
        comp.NotasFiscais().Delete(0);
        // outro has to keep the volume and its seals alive by itself, as the note they came from
        // has just been deleted.
        EXPECT_EQ(outro.Vol().GetItem(0).Lacres().GetItem(0).nLacre(), "L1");
    }
    // A count of 1 means that the note and the component gave back their shares; a leaked note
    // would leave it higher.
    EXPECT_EQ(fatura.use_count(), 1);
    EXPECT_EQ(totais.use_count(), 1);
    EXPECT_EQ(lacres->GetItem(0).nLacre(), "L1");
}

// --- Whole notes through the typed model alone --------------------------------------------

const tipadas::TNotaTipada kNotas[] = {
    {"Completa55", tipadas::Completa55, tipadas::Completa55Passos, false},
    {"Exportacao", tipadas::Exportacao, tipadas::ExportacaoPassos, true},
    {"Consumidor65", tipadas::Consumidor65, tipadas::Consumidor65Passos, false},
    {"SemConsumidor65", tipadas::SemConsumidor65, tipadas::SemConsumidor65Passos, false},
};

class TipadoNotaInteira : public ::testing::TestWithParam<tipadas::TNotaTipada> {};

TEST_P(TipadoNotaInteira, EqualsTheDatasetsNoteAndIsValidSigned) {
    const auto& caso = GetParam();
    TComponenteTipado comp;
    comp.SetFXmlDicionario(Dicionario400(caso.Exportacao));
    NotaFiscal& nota = comp.NotasFiscais().Add();
    caso.Tipada(nota.NFe());
    const std::string tipada = PrimeiroInfNFe(nota.GerarXML());
    const std::string campoACampo = GerarInfNFe(caso.Passos(), pl_009k, caso.Exportacao);
    EXPECT_TRUE(MesmoXmlCanonico(campoACampo, tipada));
    // Equality alone would accept a mistake made on both roads, hence each text is signed and
    // checked against the schema on its own.
    for (const std::string& nfe : {tipada, campoACampo}) {
        const std::string assinada = AssinarNFe(nfe);
        EXPECT_EQ(ErrosDoEsquema(assinada), "");
        EXPECT_TRUE(AssinaturaConfere(assinada));
    }
    const std::string nome = caso.Nome;
    // A group missing on both roads would still compare equal, so the ones this note is meant to
    // cover are looked up by name. The seal fragment also proves nesting: L12 closes one volume
    // and another begins right after it.
    if (nome == "Completa55") {
        for (const char* grupo : {"<NFref>", "<retirada>", "<entrega>", "<autXML>", "<transporta>", "<veicTransp>",
                                  "<reboque>", "<lacres><nLacre>L12</nLacre></lacres></vol><vol>", "<fat>",
                                  "<dup><nDup>002</nDup>", "<card>", "<vTroco>6.40</vTroco>", "<obsCont xCampo=",
                                  "<obsFisco xCampo=", "<procRef>", "<compra>", "<cana>", "<deduc>",
                                  "<infIntermed>", "<infRespTec>"})
            EXPECT_NE(tipada.find(grupo), std::string::npos) << grupo << "\n" << tipada;
    } else if (nome == "Exportacao") {
        EXPECT_NE(tipada.find("<exporta><UFSaidaPais>SP</UFSaidaPais>"), std::string::npos) << tipada;
        EXPECT_NE(tipada.find("<detExport>"), std::string::npos);
    } else {
        EXPECT_EQ(tipada.find("<enderDest>"), std::string::npos) << tipada;
        // Both sides are booleans, so one line covers two notes: dest has to be there for
        // Consumidor65 and absent for SemConsumidor65.
        EXPECT_EQ(tipada.find("<dest>") != std::string::npos, nome == "Consumidor65") << tipada;
    }
}

// GoogleTest builds the test names from this text, so each Nome has to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Notas, TipadoNotaInteira, ::testing::ValuesIn(kNotas),
                         [](const auto& info) { return std::string(info.param.Nome); });

}  // namespace
}  // namespace zeb::test
