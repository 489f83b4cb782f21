// Writers that choose a group by code: every code of every table is rendered through each
// version with its layout's dictionary (so every field a writer reads must exist there), and
// an item whose CST the writer does not know never takes the tag of the item before it.
#include "WritersTestSupport.h"
#include "core/zebNFeUtils.h"

namespace zeb::test {
namespace {

// Each code in these lists gets an item of its own, so adding a code here is enough to have it
// rendered in every version. The contribution codes serve PIS and COFINS alike.
const std::vector<std::string> kCST = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
const std::vector<std::string> kCSOSN = {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
const std::vector<std::string> kContribuicao = {"01", "03", "05", "49", "99"};

// One item per code, with the fields the variants depend on filled.
std::string NotaComTodosOsCodigos(TVersaoEsquema v) {
    // Layout 3.10 renames some fields, such as dEmi_B09 to dhEmi_B09 and refNFe_B13 to
    // refNFe_BA02. Asking for a name that the loaded dictionary lacks throws, so the name has to
    // be chosen before the field is set.
    const bool l310 = Layout310(v);
    TNotaDeTeste n(v);
    n.Set({{"versao_A02", l310 ? "3.10" : "2.00"}, {"cUF_B02", "35"}, {"cNF_B03", "1"},
           {"natOp_B04", "Venda"}, {"indPag_B05", "0"}, {"mod_B06", "55"}, {"serie_B07", "1"},
           {"nNF_B08", "1"}, {l310 ? "dhEmi_B09" : "dEmi_B09", l310 ? "2015-01-01T10:00:00-03:00" : "2010-01-01"},
           {"tpNF_B11", "1"}, {"cMunFG_B12", "3550308"}, {"tpImp_B21", "1"}, {"tpEmis_B22", "1"},
           {"tpAmb_B24", "2"}, {"finNFe_B25", "1"}, {"procEmi_B26", "0"}, {"modFrete_X02", "9"}});
    // These fields are set only under 3.10, apart from the list above that both layouts share.
    if (l310) n.Set({{"idDest_B11a", "1"}, {"indFinal_B25a", "1"}, {"indPres_B25b", "1"}});
    n.Set(Emitente());
    n.Set({{"xNome_E04", "Cliente"}, {"xLgr_E06", "Rua"}, {"nro_E07", "1"}, {"xBairro_E09", "B"},
           {"cMun_E10", "3550308"}, {"xMun_E11", "SP"}, {"UF_E12", "SP"}});
    for (const char* w : {"vBC_W03", "vICMS_W04", "vBCST_W05", "vST_W06", "vProd_W07", "vFrete_W08",
                          "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12", "vPIS_W13", "vCOFINS_W14",
                          "vOutro_W15", "vNF_W16"})
        n.Set({{w, "0.00"}});
    if (l310) n.Set({{"vICMSDeson_W04a", "0.00"}});
    // Each reference form in its own record (each fills the fields of one form only).
    n.Part("NREF", {{l310 ? "refNFe_BA02" : "refNFe_B13", std::string(44, '1')}});
    n.Part("NREF", {{l310 ? "nNF_BA09" : "nNF_B20", "1"}});
    // The other reference forms are added from pl_006e on, the same limit the caller uses when it
    // looks for their tags.
    if (v >= pl_006e) {
        n.Part("NREF", {{l310 ? "nNF_BA18" : "nNF_B20ha", "2"}});
        n.Part("NREF", {{l310 ? "refCTe_BA19" : "refCTe_B20i", std::string(44, '2')}});
        n.Part("NREF", {{l310 ? "nCOO_BA23" : "nCOO_B20m", "3"}});
    }
    // Numbering starts at 1 and runs on through all the loops: 11 CST items, 2 variants, 10 CSOSN,
    // 2 IPI and 5 contribution items make 30. Each call opens a new item, and the Set calls after
    // it fill that item until the next call.
    int item = 0;
    const auto novo = [&] { n.Item(ProdutoSimples(std::to_string(++item), "P", "1.00")); };
    for (const std::string& cst : kCST) {
        novo();
        n.Set({{"orig_N11", "0"}, {"CST_N12", cst}});
    }
    // CST 41 and 90 appear again with extra fields because the code alone does not decide the
    // group: vBCSTDest_N31 leads to ICMSST, and UFST_N24 with pBCOp_N25 leads to ICMSPart. The
    // plain items from the loop above cover the ordinary groups.
    novo();
    n.Set({{"CST_N12", "41"}, {"vBCSTDest_N31", "1.00"}});
    novo();
    n.Set({{"CST_N12", "90"}, {"UFST_N24", "SP"}, {"pBCOp_N25", "10.00"}});
    for (const std::string& csosn : kCSOSN) {
        novo();
        n.Set({{"orig_N11", "0"}, {"CSOSN_N12a", csosn}});
    }
    // One code for each IPI group: 50 gives IPITrib and 52 gives IPINT.
    for (const char* ipi : {"50", "52"}) {
        novo();
        n.Set({{"CST_O09", ipi}, {"cEnq_O06", "999"}});
    }
    for (const std::string& cst : kContribuicao) {
        novo();
        n.Set({{"CST_Q06", cst}, {"CST_S06", cst}});
    }
    return n.Salvar();
}

TEST(WritersCodesTest, EveryCodeOfEveryVersionRendersWithItsLayoutDictionary) {
    // The walk by int also takes in versions added between the two ends.
    for (int v = pl_005a; v <= pl_008i2; ++v) {
        const auto versao = static_cast<TVersaoEsquema>(v);
        SCOPED_TRACE(VersaoEsquemaToStr(versao));
        std::string xml;
        // xml is declared outside so that it outlives the macro's block. A throw ends the whole
        // test at the first version that fails, and the trace names it.
        ASSERT_NO_THROW(xml = NotaComTodosOsCodigos(versao));
        // Earlier versions are only required to render without throwing.
        if (versao >= pl_006e) {
            for (const char* tag : {"<ICMSST>", "<ICMSPart>", "<ICMSSN101>", "<ICMSSN900>", "<refNFP>",
                                    "<refCTe>", "<refECF>", "<IPINT>"})
                EXPECT_NE(xml.find(tag), std::string::npos) << tag;
        }
    }
}

TEST(WritersCodesTest, AnUnknownCstDoesNotReuseThePreviousItemsTag) {
    // Versions from before and after pl_006e are mixed because they treat an item without a code
    // differently, as the last check shows.
    for (TVersaoEsquema v : {pl_005a, pl_005c, pl_006e, pl_008a}) {
        SCOPED_TRACE(VersaoEsquemaToStr(v));
        TNotaDeTeste n(v);
        const bool l310 = Layout310(v);
        n.Set({{"versao_A02", "2.00"}, {"cUF_B02", "35"}, {"cNF_B03", "1"}, {"natOp_B04", "Venda"},
               {"indPag_B05", "0"}, {"mod_B06", "55"}, {"serie_B07", "1"}, {"nNF_B08", "1"},
               {"tpNF_B11", "1"}, {"cMunFG_B12", "3550308"}, {"tpImp_B21", "1"}, {"tpEmis_B22", "1"},
               {"tpAmb_B24", "2"}, {"finNFe_B25", "1"}, {"procEmi_B26", "0"}, {"modFrete_X02", "9"}});
        // A later Set wins, so versao_A02 becomes "3.10" here over the "2.00" given above.
        if (l310)
            n.Set({{"versao_A02", "3.10"}, {"dhEmi_B09", "2015-01-01T10:00:00-03:00"}, {"idDest_B11a", "1"},
                   {"indFinal_B25a", "1"}, {"indPres_B25b", "1"}, {"vICMSDeson_W04a", "0"}});
        else
            n.Set({{"dEmi_B09", "2010-01-01"}, {"xNome_E04", "C"}, {"xLgr_E06", "R"}, {"nro_E07", "1"},
                   {"xBairro_E09", "B"}, {"cMun_E10", "3550308"}, {"xMun_E11", "M"}, {"UF_E12", "SP"}});
        n.Set(Emitente());
        for (const char* w : {"vBC_W03", "vICMS_W04", "vBCST_W05", "vST_W06", "vProd_W07", "vFrete_W08",
                              "vSeg_W09", "vDesc_W10", "vII_W11", "vIPI_W12", "vPIS_W13", "vCOFINS_W14",
                              "vOutro_W15", "vNF_W16"})
            n.Set({{w, "0"}});
        n.Item(ProdutoSimples("1", "A", "1.00"));
        // The first item legitimately produces ICMS60. The second fills the same field with a
        // different amount, so a leaked tag or value can be told apart from the first item's own.
        n.Set({{"orig_N11", "0"}, {"CST_N12", "60"}, {"vBCSTRet_N26", "1.00"}});
        n.Item(ProdutoSimples("2", "B", "1.00"));
        n.Set({{"orig_N11", "0"}, {"vBCSTRet_N26", "2.00"}});  // no CST, no CSOSN
        const std::string xml = n.Salvar();
        const size_t item2 = xml.find("<det nItem=\"2\">");
        // This has to stop the test: a search starting at npos finds nothing, and the two checks
        // below would then pass without having looked at anything.
        ASSERT_NE(item2, std::string::npos);
        EXPECT_EQ(xml.find("<ICMS60>", item2), std::string::npos) << xml.substr(item2);
        // No other field after this point holds "2.00": products cost 1.00, totals are 0, and the
        // layout version stands in the opening tag, ahead of the items.
        EXPECT_EQ(xml.find("2.00", item2), std::string::npos) << xml.substr(item2);
        const bool vazio = v < pl_006e;  // layout 1.10 keeps an empty ICMS group
        // Comparing with a bool checks both directions: pl_005a and pl_005c must write the empty
        // pair, pl_006e and pl_008a must not.
        EXPECT_EQ(xml.find("<ICMS></ICMS>", item2) != std::string::npos, vazio) << xml.substr(item2);
    }
}

}  // namespace
}  // namespace zeb::test
