// The infNFe of one note through every schema version up to layout 3.10: one row per
// version whose writers differ, each expected text assembled from the writers' templates.
// Versions that override nothing must write exactly what the version they continue writes.
#include "WritersTestSupport.h"
#include "core/zebNFeUtils.h"

namespace zeb::test {
namespace {

const std::string kRefNFe = "35100512345678000195550010000000991000000990";
const std::string kFCI = "12345678-ABCD-1234-ABCD-1234567890AB";

// Many fields are filled even for versions that do not write them, such as email_E19, vagao_X25a
// and vTotTrib_M02 before their time. The exact comparison then proves that the older writers
// leave them out. A field is made conditional here only when its name or group depends on the
// version.
void PreencherNota(TNotaDeTeste& n) {
    const TVersaoEsquema v = n.Versao();
    const bool l310 = Layout310(v);
    n.Set({{"versao_A02", l310 ? "3.10" : "2.00"}, {"cUF_B02", "35"}, {"cNF_B03", "1234"},
           {"natOp_B04", "Venda"}, {"indPag_B05", "0"}, {"mod_B06", "55"}, {"serie_B07", "1"},
           {"nNF_B08", "123"}, {"tpNF_B11", "1"}, {"cMunFG_B12", "3550308"}, {"tpImp_B21", "1"},
           {"tpEmis_B22", "1"}, {"tpAmb_B24", "2"}, {"finNFe_B25", "1"}, {"procEmi_B26", "0"},
           {"verProc_B27", "zeb 1"}});
    // The interstate totals are filled for all of 3.10 but expected only from pl_008g, so pl_008a
    // shows that it ignores them.
    if (l310)
        n.Set({{"dhEmi_B09", "2015-05-10T10:00:00-03:00"}, {"idDest_B11a", "1"},
               {"indFinal_B25a", "1"}, {"indPres_B25b", "1"}, {"CNPJ_GA02", "11222333000181"},
               {"indIEDest_E16a", "9"}, {"UFSaidaPais_ZA02", "SP"}, {"xLocExporta_ZA03", "Santos"},
               {"vICMSDeson_W04a", "1.00"}, {"vFCPUFDest_W04c", "0.40"},
               {"vICMSUFDest_W04e", "0.48"}, {"vICMSUFRemet_W04g", "0.72"}});
    else
        n.Set({{"dEmi_B09", "2010-05-10"}, {"dSaiEnt_B10", "2010-05-10"}, {"hSaiEnt_B10a", "10:00:00"},
               {"UFEmbarq_ZA02", "SP"}, {"xLocEmbarq_ZA03", "Santos"}});
    n.Set(Emitente());
    n.Set({{"CPF_E03", "12345678909"}, {"xNome_E04", "Cliente"}, {"xLgr_E06", "Rua C"},
           {"nro_E07", "3"}, {"xBairro_E09", "Bairro"}, {"cMun_E10", "3550308"},
           {"xMun_E11", "Sao Paulo"}, {"UF_E12", "SP"}, {"email_E19", "c@d.br"},
           {"xLgr_F03", "Rua B"}, {"nro_F04", "2"}, {"xBairro_F06", "Bairro"},
           {"cMun_F07", "3550308"}, {"xMun_F08", "Sao Paulo"}, {"UF_F09", "SP"}});
    n.Part("NREF", {{l310 ? "refNFe_BA02" : "refNFe_B13", kRefNFe}});

    // Item 1 is the fully taxed one and carries the optional product fields. Its amounts agree
    // with each other: 18% of 20.00 is 3.60, 5% is 1.00, 1.65% is 0.33 and 7.60% is 1.52.
    n.Item(ProdutoSimples("1", "A1", "20.00"));
    n.Set({{"nFCI_I70", kFCI}, {l310 ? "xPed_I60" : "xPed_I30", "P1"}, {"vTotTrib_M02", "5.00"},
           {"orig_N11", "0"}, {"CST_N12", "00"}, {"modBC_N13", "3"}, {"vBC_N15", "20.00"},
           {"pICMS_N16", "18.00"}, {"vICMS_N17", "3.60"}, {"cEnq_O06", "999"}, {"CST_O09", "50"},
           {"vBC_O10", "20.00"}, {"pIPI_O13", "5.00"}, {"vIPI_O14", "1.00"}, {"CST_Q06", "01"},
           {"vBC_Q07", "20.00"}, {"pPIS_Q08", "1.65"}, {"vPIS_Q09", "0.33"}, {"CST_S06", "01"},
           {"vBC_S07", "20.00"}, {"pCOFINS_S08", "7.60"}, {"vCOFINS_S11", "1.52"}});
    // CEST is filled for every 3.10 version although the expected text has it only from pl_008g.
    if (l310) n.Set({{"CEST_I05c", "2800100"}, {"NVE_I05a", "AA0001"}});
    // The shares can be traced: 2% of 20.00 is 0.40. The rate difference of 18 - 12 = 6% gives
    // 1.20, of which 40% (0.48) goes to the destination and the remaining 0.72 to the origin.
    if (v >= pl_008g)
        n.Set({{"vBCUFDest_NA03", "20.00"}, {"pFCPUFDest_NA05", "2.00"}, {"pICMSUFDest_NA07", "18.00"},
               {"pICMSInter_NA09", "12.00"}, {"pICMSInterPart_NA11", "40.00"},
               {"vFCPUFDest_NA13", "0.40"}, {"vICMSUFDest_NA15", "0.48"}, {"vICMSUFRemet_NA17", "0.72"}});
    // Item 2 carries the codes on which versions disagree: ICMS 40 with a relief reason, PIS 49
    // and COFINS 05.
    n.Item(ProdutoSimples("2", "B2", "10.00"));
    n.Set({{"orig_N11", "0"}, {"CST_N12", "40"}, {"vICMS_N17", "1.00"}, {"motDesICMS_N28", "9"},
           {"CST_Q06", "49"}, {"vBC_Q07", "10.00"}, {"pPIS_Q08", "1.65"}, {"vPIS_Q09", "0.17"},
           {"CST_S06", "05"}});
    if (l310) n.Set({{"vICMSDeson_N27a", "1.00"}});
    // Item 3 has only a CSOSN, which the layouts before pl_006e do not write.
    n.Item(ProdutoSimples("3", "C3", "5.00"));
    n.Set({{"orig_N11", "0"}, {"CSOSN_N12a", "102"}});

    // The totals are typed in to match the items: products 20 + 10 + 5 = 35.00, plus IPI 1.00
    // gives 36.00, and PIS is 0.33 + 0.17 = 0.50. If an item changes, change these and the
    // literals in Esperado together.
    n.Set({{"vBC_W03", "20.00"}, {"vICMS_W04", "3.60"}, {"vBCST_W05", "0.00"}, {"vST_W06", "0.00"},
           {"vProd_W07", "35.00"}, {"vFrete_W08", "0.00"}, {"vSeg_W09", "0.00"}, {"vDesc_W10", "0.00"},
           {"vII_W11", "0.00"}, {"vIPI_W12", "1.00"}, {"vPIS_W13", "0.50"}, {"vCOFINS_W14", "1.52"},
           {"vOutro_W15", "0.00"}, {"vNF_W16", "36.00"}, {"vTotTrib_W16a", "5.00"},
           {"modFrete_X02", "9"}, {"vagao_X25a", "VG1"}, {"qVol_X27", "1"}, {"esp_X28", "CAIXA"},
           {"nLacre_X34", "L1"}, {"nFat_Y03", "F1"}, {"vOrig_Y04", "36.00"}, {"vLiq_Y06", "36.00"},
           {"infCpl_Z03", "Obs"}, {"xCampo_Z05", "C1"}, {"xTexto_Z06", "T1"}});
    n.Part("DUP", {{"nDup_Y08", "001"}, {"dVenc_Y09", "2010-06-10"}, {"vDup_Y10", "36.00"}});
    if (v >= pl_006e) {
        n.Set({{"safra_ZC02", "2010/2011"}, {"ref_ZC03", "05/2010"}, {"qTotMes_ZC07", "10.0"},
               {"qTotAnt_ZC08", "0"}, {"qTotGer_ZC09", "10.0"}, {"vFor_ZC13", "100.00"},
               {"vTotDed_ZC14", "1.00"}, {"vLiqFor_ZC15", "99.00"}});
        n.Part("FORDIA", {{"dia_ZC05", "1"}, {"qtde_ZC06", "10.0"}});
        // A second day proves that the writer tests the quantity: the expected text has forDia for
        // day 1 only.
        n.Part("FORDIA", {{"dia_ZC05", "2"}});  // no quantity: skipped
        n.Part("DEDUC", {{"xDed_ZC11", "Taxa"}, {"vDed_ZC12", "1.00"}});
    }
}

// Which implementation of a writer a version uses, as the version chain gives it.
bool PIS05NaoTributado(TVersaoEsquema v) { return v != pl_005f; }
// The answer is not a single threshold: true for pl_005f, false again for pl_006e, then true from
// pl_006g on. The comparisons rely on the enum listing versions in order.
bool PISOutrasOperacoes(TVersaoEsquema v) { return v == pl_005f || v >= pl_006g; }

// Empty content gives an opening and a closing tag, never the short form. Where a writer emits the
// short form, as with CNPJ in retirada, the text is spelled out by hand.
std::string E(const std::string& tag, const std::string& conteudo) {
    return "<" + tag + ">" + conteudo + "</" + tag + ">";
}

// Call this only with the first version of a row in kLinhas. Some conditions name single versions,
// such as pl_005c for ICMS40, and would give the wrong text for pl_005d, which is instead compared
// with the rendering of pl_005c.
std::string Esperado(TVersaoEsquema v) {
    const bool l200 = v >= pl_006e, l310 = Layout310(v);
    // Both forms have 43 digits. Layouts before 2.00 end with a nine-digit code, 000001234. From
    // pl_006e the emission type 1 takes the first of those nine places and the code keeps eight,
    // giving 1 + 00001234. The date part follows the emission date, 1505 or 1005.
    const std::string corpo = std::string(l310 ? "351505" : "351005") + "12345678000195" + "55" + "001" +
                              "000000123" + (l200 ? "100001234" : "000001234");
    const std::string chave = Chave(corpo);
    std::string x = "<infNFe Id=\"NFe" + chave + "\" versao=\"" + (l310 ? "3.10" : "2.00") + "\">";

    const std::string ref = E("NFref", E("refNFe", kRefNFe));
    // The cNF element has the same width as its part of the key: eight digits from pl_006e, nine
    // before.
    const std::string cabeca = E("cUF", "35") + E("cNF", l200 ? "00001234" : "000001234") +
                               E("natOp", "Venda") + E("indPag", "0") + E("mod", "55") +
                               E("serie", "1") + E("nNF", "123");
    // These elements stay together in every version. They are split from the head because the
    // fields between them, and the place of NFref, vary.
    const std::string cauda = E("tpImp", "1") + E("tpEmis", "1") + E("cDV", chave.substr(43)) +
                              E("tpAmb", "2") + E("finNFe", "1");
    // In 3.10 the reference closes the ide group. Earlier layouts put it between cMunFG and tpImp,
    // and write separate exit date and time fields, the time only from pl_006e.
    if (l310)
        x += E("ide", cabeca + E("dhEmi", "2015-05-10T10:00:00-03:00") + E("tpNF", "1") +
                          E("idDest", "1") + E("cMunFG", "3550308") + cauda + E("indFinal", "1") +
                          E("indPres", "1") + E("procEmi", "0") + E("verProc", "zeb 1") + ref);
    else
        x += E("ide", cabeca + E("dEmi", "2010-05-10") + E("dSaiEnt", "2010-05-10") +
                          (l200 ? E("hSaiEnt", "10:00:00") : "") + E("tpNF", "1") +
                          E("cMunFG", "3550308") + ref + cauda + E("procEmi", "0") +
                          E("verProc", "zeb 1"));

    x += E("emit", E("CNPJ", "12345678000195") + E("xNome", "Emitente Teste Ltda") +
                       E("enderEmit", E("xLgr", "Rua A") + E("nro", "1") + E("xBairro", "Centro") +
                                          E("cMun", "3550308") + E("xMun", "Sao Paulo") +
                                          E("UF", "SP") + E("CEP", "01001000")) +
                       E("IE", "111222333444") + (l200 ? E("CRT", "3") : ""));
    const std::string endereco = E("xLgr", "Rua C") + E("nro", "3") + E("xBairro", "Bairro") +
                                 E("cMun", "3550308") + E("xMun", "Sao Paulo") + E("UF", "SP");
    // The recipient has no IE. Up to 2.00 that still yields an empty pair, while 3.10 leaves IE
    // out and writes indIEDest in its place.
    x += E("dest", E("CPF", "12345678909") + E("xNome", "Cliente") + E("enderDest", endereco) +
                       (l310 ? E("indIEDest", "9") : E("IE", "")) + (l200 ? E("email", "c@d.br") : ""));
    // No document is filled for the pickup place: 3.10 marks that with a short empty CNPJ tag, and
    // earlier layouts write nothing.
    x += E("retirada", (l310 ? "<CNPJ/>" : "") + E("xLgr", "Rua B") + E("nro", "2") +
                           E("xBairro", "Bairro") + E("cMun", "3550308") + E("xMun", "Sao Paulo") +
                           E("UF", "SP"));
    if (l310) x += E("autXML", E("CNPJ", "11222333000181"));

    // Items.
    const auto prod = [&](const std::string& codigo, const std::string& valor, const std::string& extra,
                          bool cest, const std::string& pedido) {
        // One amount serves as unit price and as total because the quantity is 1. The order is
        // fixed: extra (NVE) follows NCM, CEST stands just before CFOP, and the order data closes
        // the group.
        return E("cProd", codigo) + E("cEAN", "") + E("xProd", "Produto " + codigo) +
               E("NCM", "61091000") + extra + (cest ? E("CEST", "2800100") : "") + E("CFOP", "5102") +
               E("uCom", "UN") + E("qCom", "1.0000") + E("vUnCom", valor) + E("vProd", valor) +
               E("cEANTrib", "") + E("uTrib", "UN") + E("qTrib", "1.0000") + E("vUnTrib", valor) +
               E("indTot", "1") + pedido;
    };
    // The number shows up in three stretches: written by the pl_005 versions, left out from
    // pl_006e to pl_006r, and written again from pl_006s.
    const std::string fci = E("nFCI", kFCI);
    // Layout 1.10 writes the whole record of I, so the FCI number (filled) follows xPed.
    const std::string pedido1 = E("xPed", "P1") + (v >= pl_006s || !l200 ? fci : "");
    const std::string icms00 = E("ICMS", E("ICMS00", E("orig", "0") + E("CST", "00") + E("modBC", "3") +
                                                         E("vBC", "20.00") + E("pICMS", "18.00") +
                                                         E("vICMS", "3.60")));
    const std::string ipi = E("IPI", E("cEnq", "999") + E("IPITrib", E("CST", "50") + E("vBC", "20.00") +
                                                                        E("pIPI", "5.00") + E("vIPI", "1.00")));
    const std::string pis1 = E("PIS", E("PISAliq", E("CST", "01") + E("vBC", "20.00") + E("pPIS", "1.65") +
                                                       E("vPIS", "0.33")));
    const std::string cofins1 = E("COFINS", E("COFINSAliq", E("CST", "01") + E("vBC", "20.00") +
                                                                E("pCOFINS", "7.60") + E("vCOFINS", "1.52")));
    // Empty before pl_008g, so that the item below can append it unconditionally.
    const std::string uf = v >= pl_008g
                               ? E("ICMSUFDest", E("vBCUFDest", "20.00") + E("pFCPUFDest", "2.00") +
                                                     E("pICMSUFDest", "18.00") + E("pICMSInter", "12.00") +
                                                     E("pICMSInterPart", "40.00") + E("vFCPUFDest", "0.40") +
                                                     E("vICMSUFDest", "0.48") + E("vICMSUFRemet", "0.72"))
                               : "";
    // Only item 1 has this amount, so the other two items have no such element in any version.
    const std::string totTrib = v >= pl_006r ? E("vTotTrib", "5.00") : "";
    x += "<det nItem=\"1\">" +
         E("prod", prod("A1", "20.00", l310 ? E("NVE", "AA0001") : "", v >= pl_008g, pedido1)) +
         E("imposto", totTrib + icms00 + ipi + pis1 + cofins1 + uf) + "</det>";

    // pl_005c and pl_005f stop after the CST although the value and the reason are filled. The
    // others write both, and 3.10 puts vICMSDeson between them.
    const std::string icms40 =
        v == pl_005c || v == pl_005f
            ? E("orig", "0") + E("CST", "40")
            : E("orig", "0") + E("CST", "40") + E("vICMS", "1.00") + (l310 ? E("vICMSDeson", "1.00") : "") +
                  E("motDesICMS", "9");
    // When the version has no group for code 49 this is empty, and the item below still gets an
    // empty PIS pair.
    const std::string pis49 = PISOutrasOperacoes(v) ? E("PISOutr", E("CST", "49") + E("vBC", "10.00") +
                                                                        E("pPIS", "1.65") + E("vPIS", "0.17"))
                                                    : "";
    // Only pl_005f has no group for code 05, which leaves COFINS as an empty pair there.
    const std::string cofins05 = PIS05NaoTributado(v) ? E("COFINSNT", E("CST", "05")) : "";
    x += "<det nItem=\"2\">" + E("prod", prod("B2", "10.00", "", false, "")) +
         E("imposto", E("ICMS", E("ICMS40", icms40)) + E("PIS", pis49) + E("COFINS", cofins05)) + "</det>";

    // Item 3 has no CST: layout 1.10 writes an empty ICMS group, layout 2.00 the CSOSN group.
    const std::string icms3 = l200 ? E("ICMSSN102", E("orig", "0") + E("CSOSN", "102")) : "";
    // Neither PIS nor COFINS is filled for this item: layouts up to 2.00 write both as empty
    // pairs, 3.10 omits them.
    x += "<det nItem=\"3\">" + E("prod", prod("C3", "5.00", "", false, "")) +
         E("imposto", E("ICMS", icms3) + (l310 ? "" : E("PIS", "") + E("COFINS", ""))) + "</det>";

    // New totals are inserted in the middle, not appended: vICMSDeson follows vICMS, and the three
    // interstate amounts come before vBCST. Only vTotTrib goes at the end, from pl_006r.
    x += E("total", E("ICMSTot", E("vBC", "20.00") + E("vICMS", "3.60") +
                                      (l310 ? E("vICMSDeson", "1.00") : "") +
                                      (v >= pl_008g ? E("vFCPUFDest", "0.40") + E("vICMSUFDest", "0.48") +
                                                          E("vICMSUFRemet", "0.72")
                                                    : "") +
                                      E("vBCST", "0.00") + E("vST", "0.00") + E("vProd", "35.00") +
                                      E("vFrete", "0.00") + E("vSeg", "0.00") + E("vDesc", "0.00") +
                                      E("vII", "0.00") + E("vIPI", "1.00") + E("vPIS", "0.50") +
                                      E("vCOFINS", "1.52") + E("vOutro", "0.00") + E("vNF", "36.00") +
                                      (v >= pl_006r ? E("vTotTrib", "5.00") : "")));
    x += E("transp", E("modFrete", "9") + (l200 ? E("vagao", "VG1") : "") +
                         E("vol", E("qVol", "1") + E("esp", "CAIXA") + E("lacres", E("nLacre", "L1"))));
    x += E("cobr", E("fat", E("nFat", "F1") + E("vOrig", "36.00") + E("vLiq", "36.00")) +
                       E("dup", E("nDup", "001") + E("dVenc", "2010-06-10") + E("vDup", "36.00")));
    x += E("infAdic", E("infCpl", "Obs") + "<obsCont xCampo=\"C1\">" + E("xTexto", "T1") + "</obsCont>");
    // The same two values under other names: 3.10 has its own elements for the exit state and
    // place.
    x += l310 ? E("exporta", E("UFSaidaPais", "SP") + E("xLocExporta", "Santos"))
              : E("exporta", E("UFEmbarq", "SP") + E("xLocEmbarq", "Santos"));
    // The daily records stand between ref and the monthly totals, and the deductions between those
    // totals and vFor, so the child groups are woven into the fields of their parent.
    if (l200)
        x += E("cana", E("safra", "2010/2011") + E("ref", "05/2010") + "<forDia dia=\"1\">" +
                           E("qtde", "10.0") + "</forDia>" + E("qTotMes", "10.0") + E("qTotAnt", "0") +
                           E("qTotGer", "10.0") + E("deduc", E("xDed", "Taxa") + E("vDed", "1.00")) +
                           E("vFor", "100.00") + E("vTotDed", "1.00") + E("vLiqFor", "99.00"));
    return x + "</infNFe>";
}

// A new note for each call keeps records and batch entries of one version out of the next.
std::string Renderizar(TVersaoEsquema v) {
    TNotaDeTeste nota(v);
    PreencherNota(nota);
    return nota.Salvar();
}

// The versions whose writers differ, and the versions that continue each unchanged.
struct TLinha {
    // The version whose output is compared with Esperado; those in iguais are compared with that
    // output instead.
    TVersaoEsquema versao;
    std::vector<TVersaoEsquema> iguais;
};
// A version that starts to write something different has to move out of its iguais list into a row
// of its own, with matching conditions in Esperado. An empty list means that no version continues
// the row unchanged.
const TLinha kLinhas[] = {
    {pl_005a, {pl_005b}},
    {pl_005c, {pl_005d}},
    {pl_005f, {}},
    {pl_006e, {pl_006f}},
    {pl_006g, {pl_006i, pl_006j, pl_006m, pl_006n, pl_006p, pl_006q}},
    {pl_006r, {}},
    {pl_006s, {pl_006t, pl_006u, pl_006v}},
    {pl_008a, {pl_008b, pl_008c, pl_008d, pl_008e, pl_008f}},
    {pl_008g, {pl_008h, pl_008i, pl_008i1, pl_008i2}},
};

TEST(WritersGoldenTest, EachSchemaVersionWritesTheNoteOfItsLayout) {
    for (const TLinha& linha : kLinhas) {
        SCOPED_TRACE(VersaoEsquemaToStr(linha.versao));
        const std::string xml = Renderizar(linha.versao);
        // A mismatch does not stop the loop, so one run reports every row that differs. The
        // versions below are still measured against the rendered text, which separates a wrong
        // expectation from a real divergence between versions.
        EXPECT_EQ(xml, Esperado(linha.versao));
        for (TVersaoEsquema igual : linha.iguais) {
            SCOPED_TRACE(VersaoEsquemaToStr(igual));
            EXPECT_EQ(Renderizar(igual), xml);
        }
    }
}

}  // namespace
}  // namespace zeb::test
